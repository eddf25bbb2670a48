/* Procedures whose work follows from their callers. The others are listed in README.md. */
SET TERM ^ ;

/* Removes the vehicle's position rows that no unit points at any more (left behind by a unit
   swap or by several first positions of one batch); answers how many went. */
CREATE PROCEDURE APAGAR_PERIODICOS_VENCIDOS (CODIGOVEICULO INTEGER)
RETURNS (TOTAL_REMOVIDOS INTEGER)
AS
BEGIN
  DELETE FROM RASTREAMENTO_PERIODICO RP
   WHERE RP.CODIGOVEICULO = :CODIGOVEICULO
     AND NOT EXISTS (SELECT 1 FROM VEICULOSDISPOSITIVOS_PERIODICO VDP
                      WHERE VDP.CODIGOULTIMOPERIODICO = RP.CODIGO);
  TOTAL_REMOVIDOS = ROW_COUNT;
  SUSPEND;
END^


SET TERM ; ^
