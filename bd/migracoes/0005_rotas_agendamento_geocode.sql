/* A drawn route's geocoding is scheduled for a time: the route thread takes the routes whose
   AGENDAMENTO_GEOCODE has come (and moves it on when their street names could not be saved), and
   clears it once they are done. Routes already waiting are due at once. */
ALTER TABLE ROTAS_TEMP ADD AGENDAMENTO_GEOCODE_HORA TIMESTAMP;
COMMIT;
UPDATE ROTAS_TEMP SET AGENDAMENTO_GEOCODE_HORA = CURRENT_TIMESTAMP WHERE AGUARDANDO_PROCESSAMENTO = 'T';
COMMIT;
ALTER TABLE ROTAS_TEMP DROP AGENDAMENTO_GEOCODE;
COMMIT;
ALTER TABLE ROTAS_TEMP ALTER COLUMN AGENDAMENTO_GEOCODE_HORA TO AGENDAMENTO_GEOCODE;
