/* What the report windows read beside the positions and the runs, at the installation's size:
   - a calibration factor for every vehicle (its units count metres, 1,000 pulses to the
     kilometre, as the demonstration's; a vehicle that already has one keeps it), and the
     odometer readings' pulse count where an installation built before left it empty, so the
     odometer a report computes from pulses is the reading's;
   - three collection periods (morning, afternoon, night) in each of DEMO's operations, which the
     pacman and compliance requests take their day's window from (codes 30011-30103);
   - the customers' routing coordinates (their own point), which the places' searches ask for;
   - the day's chat with every vehicle of DEMO: four messages a vehicle, two from the central and
     two answers (codes 30000001 on, replaced when the day changes).
   Times are relative to the moment of loading, as the day's runs (030_dia.sql). Safe to run
   again. */
SET TERM ^ ;
EXECUTE BLOCK AS
  DECLARE V INTEGER;
  DECLARE K INTEGER;
BEGIN
  V = 101;
  WHILE (V <= 2200) DO
  BEGIN
    IF (NOT EXISTS (SELECT 1 FROM VEICULOS_FATORCALIBRAGEM WHERE CODIGOVEICULO = :V)) THEN
      UPDATE OR INSERT INTO VEICULOS_FATORCALIBRAGEM (CODIGO, CODIGOVEICULO, FATORCALIBRAGEM, DATAHORA)
        VALUES (30000 + :V, :V, 1000, TIMESTAMP '2024-01-01 00:00:00') MATCHING (CODIGO);
    V = V + 1;
  END
  UPDATE VEICULOS_HODOMETRO SET PULSOS_ACUMULADOS = HODOMETRO * 1000
    WHERE CODIGOVEICULO > 100 AND PULSOS_ACUMULADOS IS NULL AND HODOMETRO IS NOT NULL;
  V = 1;
  WHILE (V <= 30) DO
  BEGIN
    /* Operation 1 + (V - 1) / 3, period 1 + MOD(V - 1, 3): from 06:00, 14:00 and 22:00, eight hours each. */
    K = 1 + MOD(V - 1, 3);
    UPDATE OR INSERT INTO PERIODOS (CODIGO, DESCRICAO, INICIO, FIM, DURACAO, CODIGOEMPRESA, CODIGOOPERACOES,
        TIPOPERIODO, COR_PERIODO, APAGADO)
      VALUES (30000 + 10 * (1 + (:V - 1) / 3) + :K, DECODE(:K, 1, 'COLETA MANHA', 2, 'COLETA TARDE', 'COLETA NOITE'),
        DATEADD(-2 + 8 * :K HOUR TO TIMESTAMP '1899-12-30 00:00:00'),
        CAST(DATEADD(6 + 8 * :K HOUR TO TIMESTAMP '1899-12-30 00:00:00') AS TIME), CAST(8 AS DOUBLE PRECISION) / 24, 1, 1 + (:V - 1) / 3, 'A',
        DECODE(:K, 1, '65535', 2, '16776960', '8421504'), 'F')
      MATCHING (CODIGO);
    V = V + 1;
  END
  UPDATE CLIENTES SET LATITUDE_ROTERIZACAO = LATITUDE, LONGITUDE_ROTERIZACAO = LONGITUDE
    WHERE CODIGO BETWEEN 100001 AND 120000 AND COALESCE(LATITUDE_ROTERIZACAO, 0) = 0;
END^

EXECUTE BLOCK AS
  DECLARE AGORA TIMESTAMP;
  DECLARE HOJE TIMESTAMP;
  DECLARE V INTEGER;
  DECLARE J INTEGER;
  DECLARE T TIMESTAMP;
BEGIN
  AGORA = CAST(RDB$GET_CONTEXT('USER_SESSION', 'AGORA_EMPRESA') AS TIMESTAMP);
  HOJE = CAST(CAST(AGORA AS DATE) AS TIMESTAMP);
  AGORA = MAXVALUE(AGORA, DATEADD(8 HOUR TO HOJE));
  IF (EXISTS (SELECT 1 FROM MENSAGENS WHERE CODIGO = 30000001 AND DATAHORA >= :HOJE)) THEN EXIT;
  DELETE FROM MENSAGENS WHERE CODIGO BETWEEN 30000001 AND 30009999;
  V = 1;
  WHILE (V <= 2000) DO
  BEGIN
    J = 1;
    WHILE (J <= 4) DO
    BEGIN
      /* Spread over the working day up to now, the answer a minute after its message. */
      T = DATEADD(MOD(:V * 37, 240) * 120 + (:J - 1) / 2 * 1800 + MOD(:J - 1, 2) * 60 SECOND TO DATEADD(7 HOUR TO :HOJE));
      T = MINVALUE(T, AGORA);
      INSERT INTO MENSAGENS (CODIGO, CODIGOUSUARIO, CODIGOVEICULO, NOME_OPERADOR, NOME_MOTORISTA, DATAHORA, ORIGEM,
          MENSAGEM, RESULTADO, IDENTIFICADOR_ENVIO)
        VALUES (30000000 + 4 * (:V - 1) + :J, 1, :V, 'ADMIN', 'MOTORISTA ' || LPAD(:V, 4, '0'), :T,
          IIF(MOD(:J, 2) = 1, 'CENTRAL', 'VEICULO'),
          IIF(MOD(:J, 2) = 1, 'FAVOR CONFIRMAR A COLETA DO SETOR', 'COLETA CONFIRMADA'), 'ENTREGUE',
          'ESCALA-' || (30000000 + 4 * (:V - 1) + :J));
      J = J + 1;
    END
    V = V + 1;
  END
END^
SET TERM ; ^
COMMIT;
