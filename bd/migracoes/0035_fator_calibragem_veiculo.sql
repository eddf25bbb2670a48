/* The vehicle editor's "Calcular Fator": the odometer factor from the two newest calibrations. */
SET TERM ^ ;
/* A vehicle's odometer calibration factor from its two newest calibrations (VEICULOS_HODOMETRO,
   newest DATAHORA first, then the higher code): the odometer's difference over the accumulated
   pulses' difference. Only a vehicle of the company or one authorised to it; RESULTADO 0 and
   MENSAGEM saying why when no factor can be made. */
CREATE OR ALTER PROCEDURE ATUALIZARFATORCALIBRAGEMVEICULO (CODIGOVEICULO INTEGER, CODIGOEMPRESA INTEGER)
RETURNS (RESULTADO DOUBLE PRECISION, MENSAGEM VARCHAR(200))
AS
DECLARE VARIABLE N INTEGER;
DECLARE VARIABLE HODOMETRO DOUBLE PRECISION;
DECLARE VARIABLE PULSOS DOUBLE PRECISION;
DECLARE VARIABLE HODOMETRO_NOVO DOUBLE PRECISION;
DECLARE VARIABLE PULSOS_NOVO DOUBLE PRECISION;
BEGIN
  RESULTADO = 0;
  MENSAGEM = '';
  IF (NOT EXISTS (SELECT 1 FROM VEICULOS V
                   WHERE V.CODIGO = :CODIGOVEICULO AND COALESCE(V.APAGADO, 'F') = 'F'
                     AND (V.CODIGOEMPRESA = :CODIGOEMPRESA
                          OR EXISTS (SELECT 1 FROM VEICULOS_AUTORIZADOS A
                                      WHERE A.CODIGOVEICULO = V.CODIGO AND A.CODIGOEMPRESA = :CODIGOEMPRESA
                                        AND A.AUTORIZADO = 'T')))) THEN
  BEGIN
    MENSAGEM = 'Veículo não encontrado.';
    SUSPEND;
    EXIT;
  END
  N = 0;
  FOR SELECT FIRST 2 CAST(H.HODOMETRO AS DOUBLE PRECISION), CAST(H.PULSOS_ACUMULADOS AS DOUBLE PRECISION)
        FROM VEICULOS_HODOMETRO H
       WHERE H.CODIGOVEICULO = :CODIGOVEICULO
       ORDER BY H.DATAHORA DESC, H.CODIGO DESC
        INTO :HODOMETRO, :PULSOS DO
  BEGIN
    N = N + 1;
    IF (N = 1) THEN
    BEGIN
      HODOMETRO_NOVO = HODOMETRO;
      PULSOS_NOVO = PULSOS;
    END
  END
  IF (N < 2) THEN
    MENSAGEM = 'São necessárias ao menos duas calibrações do hodômetro para calcular o fator.';
  ELSE IF (HODOMETRO_NOVO IS NULL OR HODOMETRO IS NULL OR PULSOS_NOVO IS NULL OR PULSOS IS NULL) THEN
    MENSAGEM = 'As duas últimas calibrações precisam ter hodômetro e pulsos acumulados.';
  ELSE IF (PULSOS_NOVO - PULSOS <= 0) THEN
    MENSAGEM = 'Os pulsos acumulados não aumentaram entre as duas últimas calibrações.';
  ELSE IF (HODOMETRO_NOVO - HODOMETRO <= 0) THEN
    MENSAGEM = 'O hodômetro não aumentou entre as duas últimas calibrações.';
  ELSE
    RESULTADO = (HODOMETRO_NOVO - HODOMETRO) / (PULSOS_NOVO - PULSOS);
  SUSPEND;
END^
SET TERM ; ^
COMMIT;
GRANT EXECUTE ON PROCEDURE ATUALIZARFATORCALIBRAGEMVEICULO TO ROLE TERVIA;
COMMIT;
