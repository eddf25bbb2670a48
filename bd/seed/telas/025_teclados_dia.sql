/* The day's trucks as the processing server knows their keypads: a macro row per tracker of a run
   whose newest packet is the truck's latest status event of the day (its TABELAS_REPOSITORIO row).
   The processing server reads a truck's history up to the later of that event and the keypad's
   last status, so the statuses the trucks' keypads send while they drive (scripts/run.sh with
   SIMULACAO_ROTAS=1) burn their points and move the forecast live.

   Safe to run again: a macro row's newest packet only moves forward, to the day's latest event (or
   off a previous day's event that is gone), so a packet the store took later keeps its place. */
SET TERM ^ ;
EXECUTE BLOCK AS
  DECLARE V INTEGER;
  DECLARE D INTEGER;
  DECLARE ULTIMO TIMESTAMP;
BEGIN
  FOR SELECT SR.CODIGOVEICULO, MAX(R.DATAHORA_GMT) FROM SETORES_REALIZADOS SR
      JOIN TABELAS_REPOSITORIO R ON R.CODIGOVEICULO = SR.CODIGOVEICULO AND R.CODIGO BETWEEN 20001 AND 20999
      WHERE SR.CODIGO BETWEEN 20001 AND 20099 GROUP BY SR.CODIGOVEICULO INTO :V, :ULTIMO DO
  BEGIN
    /* The status events are keyed by the vehicle's tracker. */
    FOR SELECT DISTINCT R.CODIGODISPOSITIVO FROM TABELAS_REPOSITORIO R
        WHERE R.CODIGOVEICULO = :V AND R.DATAHORA_GMT = :ULTIMO AND R.CODIGO BETWEEN 20001 AND 20999 INTO :D DO
    BEGIN
      UPDATE DISPOSITIVOS_INFO_MACROS SET DATAHORA_ULTIMO_PACOTE_TR = :ULTIMO
        WHERE CODIGODISPOSITIVO = :D AND (DATAHORA_ULTIMO_PACOTE_TR IS NULL OR DATAHORA_ULTIMO_PACOTE_TR < :ULTIMO
          OR NOT EXISTS (SELECT 1 FROM TABELAS_REPOSITORIO R WHERE R.CODIGODISPOSITIVO = :D
            AND R.DATAHORA_GMT = DISPOSITIVOS_INFO_MACROS.DATAHORA_ULTIMO_PACOTE_TR));
      IF (NOT EXISTS (SELECT 1 FROM DISPOSITIVOS_INFO_MACROS WHERE CODIGODISPOSITIVO = :D)) THEN
        INSERT INTO DISPOSITIVOS_INFO_MACROS (CODIGODISPOSITIVO, ULTIMO_PACOTE_TR, DATAHORA_ULTIMO_PACOTE_TR)
          VALUES (:D, 0, :ULTIMO);
    END
  END
END^
SET TERM ; ^
COMMIT;
