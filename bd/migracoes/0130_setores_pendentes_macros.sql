/* The sector news of a stored macro answer wait here until the broker has confirmed them: an
   answer delivered again after the store stopped between its commit and that confirmation finds
   its news here and sends them, instead of being taken for a copy that has nothing left to do. */
CREATE TABLE MACROS_SETORES_PENDENTES (
  CODIGO                           BIGINT NOT NULL,
  CODIGOVEICULO                    INTEGER,
  CODIGODISPOSITIVO                INTEGER,
  ID_PACOTE                        INTEGER,
  DATAHORA_GMT                     TIMESTAMP,
  CODIGO_REPOSITORIO               BIGINT,
  CODIGO_STATUS                    INTEGER,
  CONTROLE                         VARCHAR(64),
  SETOR                            VARCHAR(64),
  TIPO                             VARCHAR(10),
  CONSTRAINT PK_MACROS_SETORES_PENDENTES PRIMARY KEY (CODIGO)
);
CREATE SEQUENCE GEN_MACROS_SETORES_PENDENTES;
CREATE INDEX IX_MACROS_SETORES_PENDENTES_0 ON MACROS_SETORES_PENDENTES (CODIGOVEICULO, DATAHORA_GMT);
COMMIT;
GRANT SELECT ON MACROS_SETORES_PENDENTES TO ROLE CONSULTA_SQL;
GRANT USAGE ON SEQUENCE GEN_MACROS_SETORES_PENDENTES TO ROLE NMTSSJ;
GRANT SELECT, INSERT, DELETE ON MACROS_SETORES_PENDENTES TO ROLE NMTSSJ;
COMMIT;
