/* An integration's route is a vehicle itinerary (TABELAS_DINAMICAS_ITINERARIO.CODIGO_ITINERARIO is
   VEICULOS_ITINERARIOS.CODIGO); a dynamic table sent for a route names it, so the route's customers
   are the registers of its tables, its vehicles the vehicles its tables were sent to, and its
   company the company of the itinerary's operation. Tables sent before name no route. */
ALTER TABLE TABELAS_DINAMICAS ADD CODIGO_ITINERARIO INTEGER;
CREATE INDEX IX_TABELAS_DINAMICAS_0 ON TABELAS_DINAMICAS (CODIGO_ITINERARIO);
COMMIT;
