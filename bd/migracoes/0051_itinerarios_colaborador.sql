/* The itinerary screen follows a field collaborator's day on the planned itinerary: who drives it
   (MATRICULA, the registration number of the collaborator's references and collaborator groups),
   when the collaborator logged in and out on the unit, and which service order each stop serves.
   The unit's log-in and log-out and the order a stop attends are written by the processing side
   that receives them; a row without them reads as waiting, with no orders. */
ALTER TABLE VEICULOS_ITINERARIOS ADD MATRICULA VARCHAR(64);
ALTER TABLE VEICULOS_ITINERARIOS ADD DATAHORA_LOGIN TIMESTAMP;
ALTER TABLE VEICULOS_ITINERARIOS ADD DATAHORA_LOGOUT TIMESTAMP;
ALTER TABLE VEICULOS_ITINERARIOS_CLIENTES ADD CODIGO_LOTE_OS INTEGER;
COMMIT;
/* The screen reads the day's itineraries every five seconds: by date, with each one's stops and
   its collaborator's day summary. */
CREATE INDEX IX_VEICULOS_ITINERARIOS_1 ON VEICULOS_ITINERARIOS (DATA);
CREATE INDEX IX_VEICULOS_ITINERARIOS_CLI_0 ON VEICULOS_ITINERARIOS_CLIENTES (CODIGOVEICULOITINERARIO);
CREATE INDEX IX_TAB_REP_RESUMO_0 ON TAB_REP_RESUMO (MATRICULA, DATA_EXECUCAO);
COMMIT;
