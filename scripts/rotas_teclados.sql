/* The main run's route-driving trucks (scripts/run.sh with SIMULACAO_ROTAS=1) as the macro store
   lists them, so their keypads' statuses are stored: the keypad fleet (vehicles 1 to 10, see
   bd/seed/045_teclados_demonstracao.sql) in one configuration group and the trackers' type with
   its odometer-factor parameter. Kept out of the demonstration seed, whose tracker type the
   screens' suites give their own parameters. Safe to run again: matched by code, the parameter
   only when the tracker type has none, a vehicle's group only when it has none. */
SET TERM ^ ;
EXECUTE BLOCK AS
BEGIN
  UPDATE OR INSERT INTO CG_GERAL (CODIGO, DESCRICAO, CODIGO_EMPRESA, APAGADO)
    VALUES (20001, 'TECLADOS DEMONSTRACAO', 1, 'F') MATCHING (CODIGO);
  UPDATE VEICULOS SET CODIGO_GRUPO_CG = 20001 WHERE CODIGO BETWEEN 1 AND 10 AND CODIGO_GRUPO_CG IS NULL;
  IF (NOT EXISTS (SELECT 1 FROM TIPOS_DISPOSITIVOS_CG WHERE CODIGOTIPO_DISPOSITIVO = 1 AND IDENTIFICAO = '$51')) THEN
    UPDATE OR INSERT INTO TIPOS_DISPOSITIVOS_CG (CODIGO, CODIGOTIPO_DISPOSITIVO, DESCRICAO, IDENTIFICAO)
      VALUES (20001, 1, 'FATOR K', '$51') MATCHING (CODIGO);
END^
SET TERM ; ^
COMMIT;
