/* The telemetry report's kinds an operation offers, one row each: "01" by vehicle, "02" by
   driver, "03" and "04" by the operation's two groupings, each named by its DESCRICAO ("Por
   <name>"). The records of a kind follow in AGRUPAMENTOS_TELEMETRIA: for "02" the drivers of the
   integration list, for "03" and "04" the values the statistics records carry in AGRUPAMENTO_1
   and AGRUPAMENTO_2, each with the name the report prints. */
CREATE TABLE OPERACOES_TIPOS_TELEMETRIA (
  CODIGO                           INTEGER NOT NULL,
  CODIGO_OPERACAO                  INTEGER,
  IDENTIFICADOR                    VARCHAR(2),
  DESCRICAO                        VARCHAR(64),
  APAGADO                          CHAR(1) DEFAULT 'F',
  CONSTRAINT PK_OPERACOES_TIPOS_TELEMETRIA PRIMARY KEY (CODIGO)
);
CREATE SEQUENCE GEN_OPERACOES_TIPOS_TELEMETRIA;
CREATE INDEX IX_OPERACOES_TIPOS_TELEMETRIA_0 ON OPERACOES_TIPOS_TELEMETRIA (CODIGO_OPERACAO);

CREATE TABLE AGRUPAMENTOS_TELEMETRIA (
  CODIGO                           INTEGER NOT NULL,
  CODIGO_TIPO_TELEMETRIA           INTEGER,
  IDENTIFICADOR                    VARCHAR(64),
  DESCRICAO                        VARCHAR(250),
  APAGADO                          CHAR(1) DEFAULT 'F',
  CONSTRAINT PK_AGRUPAMENTOS_TELEMETRIA PRIMARY KEY (CODIGO)
);
CREATE SEQUENCE GEN_AGRUPAMENTOS_TELEMETRIA;
CREATE INDEX IX_AGRUPAMENTOS_TELEMETRIA_0 ON AGRUPAMENTOS_TELEMETRIA (CODIGO_TIPO_TELEMETRIA);
COMMIT;
