/* The main run's demonstration fleet as the device-data store needs it to keep its units'
   statistics with their kilometres: every vehicle in a configuration group (the store leaves out a
   vehicle without one), the trackers' type with its odometer-factor parameter ('$51') and each
   vehicle's factor as its active value. The simulated units count 1,000 pulses to the kilometre,
   the vehicles' calibration factor of bd/seed/020_demonstracao.sql; the parameter's value is the
   pulses per kilometre times 256, as the units take it. Kept out of the demonstration seed, whose
   tracker type the test suites give their own parameters (as scripts/rotas_teclados.sql, which
   may have put the route-driving trucks in a group of their own). Safe to run again: matched by
   code; the parameter only when the tracker type has none, a vehicle's group and factor only
   when it has none. */
SET TERM ^ ;
EXECUTE BLOCK AS
  DECLARE PARAMETRO INTEGER;
  DECLARE V INTEGER;
  DECLARE MAIOR BIGINT;
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM TIPOS_DISPOSITIVOS_CG WHERE CODIGOTIPO_DISPOSITIVO = 1 AND IDENTIFICAO = '$51')) THEN
    UPDATE OR INSERT INTO TIPOS_DISPOSITIVOS_CG (CODIGO, CODIGOTIPO_DISPOSITIVO, DESCRICAO, IDENTIFICAO)
      VALUES (20001, 1, 'FATOR K', '$51') MATCHING (CODIGO);
  SELECT FIRST 1 CODIGO FROM TIPOS_DISPOSITIVOS_CG WHERE CODIGOTIPO_DISPOSITIVO = 1 AND IDENTIFICAO = '$51'
    ORDER BY CODIGO INTO :PARAMETRO;
  UPDATE OR INSERT INTO CG_GERAL (CODIGO, DESCRICAO, CODIGO_EMPRESA, APAGADO)
    VALUES (20002, 'FROTA DEMONSTRACAO', 1, 'F') MATCHING (CODIGO);
  UPDATE VEICULOS SET CODIGO_GRUPO_CG = 20002
    WHERE CODIGO BETWEEN 1 AND 100 AND CODIGOEMPRESA = 1 AND CODIGO_GRUPO_CG IS NULL;
  /* New values take codes from the table's generator, moved past the rows already there. */
  SELECT COALESCE(MAX(CODIGO), 0) FROM VEICULOS_CG INTO :MAIOR;
  IF (GEN_ID(GEN_VEICULOS_CG, 0) < MAIOR) THEN
    MAIOR = GEN_ID(GEN_VEICULOS_CG, MAIOR - GEN_ID(GEN_VEICULOS_CG, 0));
  FOR SELECT CODIGO FROM VEICULOS WHERE CODIGO BETWEEN 1 AND 100 AND CODIGOEMPRESA = 1 INTO :V DO
    IF (NOT EXISTS (SELECT 1 FROM VEICULOS_CG WHERE CODIGO_VEICULO = :V AND CODIGO_CG_DISPOSITIVO = :PARAMETRO
        AND ATIVO = 'T')) THEN
      INSERT INTO VEICULOS_CG (CODIGO, CODIGO_VEICULO, CODIGO_CG_DISPOSITIVO, VALOR, ATIVO)
        VALUES (GEN_ID(GEN_VEICULOS_CG, 1), :V, :PARAMETRO, '256000', 'T');
END^
SET TERM ; ^
COMMIT;
