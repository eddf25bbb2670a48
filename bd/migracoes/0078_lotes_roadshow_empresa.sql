/* A road-show import batch belongs to the company that imported it, so a session lists, reads and
   changes only its own company's batches, and every itinerary, stop, divergence and calibration
   row written through a batch is checked against that company. Batches imported before carry no
   company: the company of their itineraries' vehicles fills it when they all agree; a batch whose
   vehicles belong to several companies, or that has no itinerary, stays unlisted rather than shown
   to the wrong company. */
ALTER TABLE VEICULOS_ITINERARIOS_IMPORT ADD CODIGOEMPRESA INTEGER;
CREATE INDEX IX_VEICULOS_ITINERARIOS_IMP_0 ON VEICULOS_ITINERARIOS_IMPORT (CODIGOEMPRESA);
COMMIT;

UPDATE VEICULOS_ITINERARIOS_IMPORT M SET M.CODIGOEMPRESA = (
    SELECT MIN(V.CODIGOEMPRESA) FROM VEICULOS_ITINERARIOS I JOIN VEICULOS V ON V.CODIGO = I.CODIGOVEICULO
    WHERE I.CODIGOIMPORT = M.CODIGO)
  WHERE M.CODIGOEMPRESA IS NULL AND (
    SELECT COUNT(DISTINCT V.CODIGOEMPRESA) FROM VEICULOS_ITINERARIOS I JOIN VEICULOS V ON V.CODIGO = I.CODIGOVEICULO
    WHERE I.CODIGOIMPORT = M.CODIGO) = 1;
COMMIT;
