/* Customers, references, areas, itineraries and other registries. */

/* Customer areas of an operation. */
CREATE TABLE AREAS (
  CODIGO                           INTEGER NOT NULL,
  DESCRICAO                        VARCHAR(64),
  APELIDO                          VARCHAR(10),
  CODIGOEMPRESA                    INTEGER,
  CODIGOOPERACOES                  INTEGER,
  COR                              VARCHAR(64),
  FREQUENCIA                       VARCHAR(64),
  TURNO                            VARCHAR(64),
  APAGADO                          CHAR(1) DEFAULT 'F',
  CONSTRAINT PK_AREAS PRIMARY KEY (CODIGO)
);
CREATE SEQUENCE GEN_AREAS;
CREATE INDEX IX_AREAS_0 ON AREAS (CODIGOEMPRESA);

CREATE TABLE AREAS_CLIENTES (
  CODIGO                           INTEGER NOT NULL,
  CODIGOAREAS                      INTEGER,
  CODIGOCLIENTE                    INTEGER,
  CODIGOTURNO                      INTEGER,
  CODIGOPERIODOVISITA              INTEGER,
  CODIGOPERIODOENTREGA             INTEGER,
  VISITACUSTOMIZADA                CHAR(1),
  PROGRAMACAOCUSTOMIZADA           CHAR(1),
  APAGADO                          CHAR(1) DEFAULT 'F',
  CONSTRAINT PK_AREAS_CLIENTES PRIMARY KEY (CODIGO)
);
CREATE SEQUENCE GEN_AREAS_CLIENTES;

/* Customers (collection points). */
CREATE TABLE CLIENTES (
  CODIGO                           INTEGER NOT NULL,
  CODIGOEMPRESA                    INTEGER,
  CODIGOCLIENTETIPOS               INTEGER,
  DESCRICAO                        VARCHAR(250),
  CHAVEESTRANGEIRA                 VARCHAR(64),
  ENDERECO                         VARCHAR(64),
  NUMERO                           INTEGER,
  COMPLEMENTO                      VARCHAR(64),
  BAIRRO                           VARCHAR(64),
  CIDADE                           VARCHAR(64),
  UF                               VARCHAR(3),
  CEP                              VARCHAR(10),
  CONTATO                          VARCHAR(64),
  CONTATO_FONE                     VARCHAR(15),
  OBSERVACAO                       BLOB SUB_TYPE TEXT,
  LATITUDE                         INTEGER,
  LONGITUDE                        INTEGER,
  LATITUDE_ROTERIZACAO             INTEGER,
  LONGITUDE_ROTERIZACAO            INTEGER,
  RAIO                             INTEGER DEFAULT 50,
  CNPJ                             VARCHAR(20),
  TIPO_PESSOA                      VARCHAR(10),
  TIPO_CADASTRO                    CHAR(1),
  PONTO_PARADA                     CHAR(1),
  CHECKPOINT                       CHAR(1),
  NOTIFICACAO_ENTRADASAIDA         CHAR(1),
  CORFONTE                         INTEGER,
  CORPONTO                         INTEGER,
  CUSTOMIZADO                      CHAR(1),
  DATAHORA_ULTIMA_ALTERACAO        TIMESTAMP,
  APAGADO                          CHAR(1) DEFAULT 'F',
  CONSTRAINT PK_CLIENTES PRIMARY KEY (CODIGO)
);
CREATE SEQUENCE GEN_CLIENTES;
CREATE INDEX IX_CLIENTES_0 ON CLIENTES (CODIGOEMPRESA);

/* Sector/macro-sector a customer lies in. */
CREATE TABLE CLIENTES_AREAS (
  CODIGO                           INTEGER NOT NULL,
  CODIGOCLIENTE                    INTEGER,
  CODIGOSETOR                      INTEGER,
  CODIGOMACROSETOR                 INTEGER,
  APAGADO                          CHAR(1) DEFAULT 'F',
  CONSTRAINT PK_CLIENTES_AREAS PRIMARY KEY (CODIGO)
);
CREATE SEQUENCE GEN_CLIENTESAREAS;
/* A customer's areas, first one first: asked for every area row the visit reports read. */
CREATE INDEX IX_CLIENTES_AREAS_0 ON CLIENTES_AREAS (CODIGOCLIENTE, CODIGO);

/* Customer export layouts. */
CREATE TABLE CLIENTES_EXPORT (
  CODIGO                           INTEGER NOT NULL,
  CODIGOEMPRESA                    INTEGER,
  DESCRICAO                        VARCHAR(64),
  DATA_CADASTRO                    TIMESTAMP,
  APAGADO                          CHAR(1) DEFAULT 'F',
  CONSTRAINT PK_CLIENTES_EXPORT PRIMARY KEY (CODIGO)
);
CREATE SEQUENCE GEN_CLIENTES_EXPORT;
CREATE INDEX IX_CLIENTES_EXPORT_0 ON CLIENTES_EXPORT (CODIGOEMPRESA);

CREATE TABLE CLIENTES_EXPORT_ITENS (
  CODIGO                           INTEGER NOT NULL,
  CODIGO_CLIENTES_EXP              INTEGER,
  NOME_COLUNA                      VARCHAR(64),
  LABEL                            VARCHAR(64),
  TAMANHO                          INTEGER,
  ORDEM                            INTEGER,
  FIXO                             CHAR(1),
  VALOR                            VARCHAR(50),
  APAGADO                          CHAR(1) DEFAULT 'F',
  CONSTRAINT PK_CLIENTES_EXPORT_ITENS PRIMARY KEY (CODIGO)
);
CREATE SEQUENCE GEN_CLIENTES_EXPORT_ITENS;

/* Dwell times at customers (TempoPermanenciaMedioCliente). */
CREATE TABLE CLIENTES_PERMANENCIAS (
  CODIGOCLIENTE                    INTEGER,
  TEMPO_PERMANENCIA                DOUBLE PRECISION,
  DATAHORA_VISITA                  TIMESTAMP
);

/* Customer visiting schedule. */
CREATE TABLE CLIENTES_PROGRAMACAOHORARIO (
  CODIGO                           INTEGER NOT NULL,
  CODIGOCLIENTES                   INTEGER,
  DATAHORA_CHEGADA                 TIMESTAMP,
  PERMANENCIA                      DOUBLE PRECISION,
  TOLERANCIA                       DOUBLE PRECISION,
  DOMINGO                          CHAR(1),
  SEGUNDA                          CHAR(1),
  TERCA                            CHAR(1),
  QUARTA                           CHAR(1),
  QUINTA                           CHAR(1),
  SEXTA                            CHAR(1),
  SABADO                           CHAR(1),
  CODIGOAREA                       INTEGER,
  CODIGOROTEIRO                    INTEGER,
  CODIGOITINERARIO                 INTEGER,
  CONSTRAINT PK_CLIENTES_PROGRAMACAOHORARIO PRIMARY KEY (CODIGO)
);
CREATE SEQUENCE GEN_CLI_PROGRAMACAOHORARIO;

CREATE TABLE CLIENTES_TIPOS (
  CODIGO                           INTEGER NOT NULL,
  DESCRICAO                        VARCHAR(64),
  CODIGOEMPRESA                    INTEGER,
  CORFONTE                         INTEGER,
  CORPONTO                         INTEGER,
  ICONE                            BLOB SUB_TYPE BINARY,
  APAGADO                          CHAR(1) DEFAULT 'F',
  CONSTRAINT PK_CLIENTES_TIPOS PRIMARY KEY (CODIGO)
);
CREATE SEQUENCE GEN_CLIENTES_TIPOS;
CREATE INDEX IX_CLIENTES_TIPOS_0 ON CLIENTES_TIPOS (CODIGOEMPRESA);

/* Customer types shared with other companies. */
CREATE TABLE CLIENTES_TIPOS_EMPRESAS (
  CODIGO                           INTEGER NOT NULL,
  CODIGOTIPOSCLIENTES              INTEGER,
  CODIGOEMPRESAS                   INTEGER,
  CONSTRAINT PK_CLIENTES_TIPOS_EMPRESAS PRIMARY KEY (CODIGO)
);
CREATE SEQUENCE GEN_CLIENTES_TIPOS_EMPRESAS;

CREATE TABLE GOOGLE_AREAS (
  CODIGO                           INTEGER NOT NULL,
  DESCRICAO                        VARCHAR(250),
  DATA                             TIMESTAMP,
  TIPO_MAPA                        VARCHAR(10),
  COR                              VARCHAR(64),
  APAGADO                          CHAR(1) DEFAULT 'F',
  CONSTRAINT PK_GOOGLE_AREAS PRIMARY KEY (CODIGO)
);
CREATE SEQUENCE GEN_GOOGLE_AREAS;

CREATE TABLE GOOGLE_AREAS_COORDENADAS (
  CODIGO                           INTEGER NOT NULL,
  CODIGOAREA                       INTEGER,
  LAT                              DOUBLE PRECISION,
  LON                              DOUBLE PRECISION,
  CONSTRAINT PK_GOOGLE_AREAS_COORDENADAS PRIMARY KEY (CODIGO)
);
CREATE SEQUENCE GEN_GOOGLE_AREAS_COORDENADAS;
SET TERM ^ ;
CREATE TRIGGER BI_GOOGLE_AREAS_COORDENADAS FOR GOOGLE_AREAS_COORDENADAS ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.CODIGO IS NULL) THEN NEW.CODIGO = NEXT VALUE FOR GEN_GOOGLE_AREAS_COORDENADAS;
END^
SET TERM ; ^

CREATE TABLE GOOGLE_CORRECAO_AREA (
  CODIGO                           INTEGER NOT NULL,
  CODIGO_AREA                      INTEGER,
  CODIGO_CORRECAO                  INTEGER,
  TIPO_MAPA                        VARCHAR(10),
  APAGADO                          CHAR(1) DEFAULT 'F',
  CONSTRAINT PK_GOOGLE_CORRECAO_AREA PRIMARY KEY (CODIGO)
);
CREATE SEQUENCE GEN_GOOGLE_CORRECAO_AREA;

CREATE TABLE GOOGLE_CORRECOES (
  CODIGO                           INTEGER NOT NULL,
  DESCRICAO                        VARCHAR(250),
  DATA                             TIMESTAMP,
  TIPO_MAPA                        VARCHAR(10),
  APAGADO                          CHAR(1) DEFAULT 'F',
  CONSTRAINT PK_GOOGLE_CORRECOES PRIMARY KEY (CODIGO)
);
CREATE SEQUENCE GEN_GOOGLE_CORRECOES;

CREATE TABLE GOOGLE_CORRECOES_COORDENADAS (
  CODIGO_CORRECAO                  INTEGER,
  LATITUDE_ORIGEM                  DOUBLE PRECISION,
  LONGITUDE_ORIGEM                 DOUBLE PRECISION,
  COS_BA                           DOUBLE PRECISION,
  SEN_BA                           DOUBLE PRECISION,
  ESCALA_LATITUDE                  DOUBLE PRECISION,
  ESCALA_LONGITUDE                 DOUBLE PRECISION,
  COS_MENOSRELATIVO                DOUBLE PRECISION,
  SEN_MENOSRELATIVO                DOUBLE PRECISION,
  M_LATITUDE                       DOUBLE PRECISION,
  COS_M                            DOUBLE PRECISION
);

/* Operation itineraries (different from VEICULOS_ITINERARIOS of the route planner). */
CREATE TABLE ITINERARIOS (
  CODIGO                           INTEGER NOT NULL,
  DESCRICAO                        VARCHAR(64),
  APELIDO                          VARCHAR(10),
  APAGADO                          CHAR(1) DEFAULT 'F',
  CODIGOEMPRESA                    INTEGER,
  CODIGOOPERACOESCODIGO            INTEGER,
  CODIGOOPERACOES                  INTEGER,
  CONSTRAINT PK_ITINERARIOS PRIMARY KEY (CODIGO)
);
CREATE SEQUENCE GEN_ITINERARIOS;
CREATE INDEX IX_ITINERARIOS_0 ON ITINERARIOS (CODIGOEMPRESA);

CREATE TABLE ITINERARIOS_CLIENTES (
  CODIGO                           INTEGER NOT NULL,
  CODIGOCLIENTE                    INTEGER,
  CODIGOITINERARIO                 INTEGER,
  APAGADO                          CHAR(1) DEFAULT 'F',
  CODIGOTURNO                      INTEGER,
  CODIGOPERIODOVISITA              INTEGER,
  CODIGOPERIODOENTREGA             INTEGER,
  VISITACUSTOMIZADA                CHAR(1),
  PROGRAMACAOCUSTOMIZADA           CHAR(1),
  CONSTRAINT PK_ITINERARIOS_CLIENTES PRIMARY KEY (CODIGO)
);
CREATE SEQUENCE GEN_ITINERARIOS_CLIENTES;

/* Registered locations (from units or imports). */
CREATE TABLE LOCALIZACAO (
  CODIGO                           BIGINT NOT NULL,
  DATAHORA                         TIMESTAMP,
  LATITUDE                         INTEGER,
  LONGITUDE                        INTEGER,
  CODIGOSISTEMA                    VARCHAR(64),
  DESCRICAO                        VARCHAR(250),
  CODIGOEMPRESA                    INTEGER,
  CODIGODISPOSITIVO                INTEGER,
  TELEFONE                         VARCHAR(20),
  DATAHORA_INSERCAO                TIMESTAMP,
  APAGADO                          CHAR(1) DEFAULT 'F',
  CONTATO                          VARCHAR(64),
  CONSTRAINT PK_LOCALIZACAO PRIMARY KEY (CODIGO)
);
CREATE SEQUENCE GEN_LOCALIZACAO;
CREATE INDEX IX_LOCALIZACAO_0 ON LOCALIZACAO (CODIGOEMPRESA);

/* Reference points (garages, landfills, meeting points, collaborators…). */
CREATE TABLE REFERENCIAS (
  CODIGO                           INTEGER NOT NULL,
  CODIGOEMPRESA                    INTEGER,
  CODIGOOPERACAO                   INTEGER,
  CODIGOTIPOREFERNCIA              INTEGER,
  DESCRICAO                        VARCHAR(250),
  CHAVEESTRANGEIRA                 VARCHAR(64),
  ENDERECO                         VARCHAR(64),
  NUMERO                           INTEGER,
  COMPLEMENTO                      VARCHAR(64),
  BAIRRO                           VARCHAR(64),
  CIDADE                           VARCHAR(64),
  UF                               VARCHAR(3),
  CEP                              VARCHAR(10),
  CONTATO                          VARCHAR(64),
  CONTATO_FONE                     VARCHAR(15),
  OBSERVACAO                       BLOB SUB_TYPE TEXT,
  LATITUDE                         INTEGER,
  LONGITUDE                        INTEGER,
  LATITUDE_ROTERIZACAO             INTEGER,
  LONGITUDE_ROTERIZACAO            INTEGER,
  RAIO                             INTEGER DEFAULT 50,
  PONTO_PARADA                     CHAR(1),
  CHECKPOINT                       CHAR(1),
  NOTIFICACAO_ENTRADASAIDA         CHAR(1),
  CORFONTE                         INTEGER,
  CORPONTO                         INTEGER,
  CUSTOMIZADO                      CHAR(1),
  SENHA                            VARCHAR(128),
  RFID                             VARCHAR(64),
  NAVEGADOR                        CHAR(1),
  TRANSFERIR_CONTROLE_ENTRADA      CHAR(1),
  TRANSFERIR_CONTROLE_SAIDA        CHAR(1),
  APAGADO                          CHAR(1) DEFAULT 'F',
  CONSTRAINT PK_REFERENCIAS PRIMARY KEY (CODIGO)
);
CREATE SEQUENCE GEN_REFERENCIAS;
CREATE INDEX IX_REFERENCIAS_0 ON REFERENCIAS (CODIGOEMPRESA);

CREATE TABLE REFERENCIAS_AREAS (
  CODIGO                           INTEGER NOT NULL,
  CODIGOREFERENCIA                 INTEGER,
  CODIGOSETOR                      INTEGER,
  CODIGOMACROSETOR                 INTEGER,
  APAGADO                          CHAR(1) DEFAULT 'F',
  CONSTRAINT PK_REFERENCIAS_AREAS PRIMARY KEY (CODIGO)
);
CREATE SEQUENCE GEN_REFERENCIASAREAS;
/* A reference's areas, first one first: asked for every area row the visit reports read. */
CREATE INDEX IX_REFERENCIAS_AREAS_0 ON REFERENCIAS_AREAS (CODIGOREFERENCIA, CODIGO);

/* Macro flags tied to entering/leaving a reference. */
CREATE TABLE REFERENCIAS_FLAG_TECNOLOGIA (
  CODIGO                           INTEGER NOT NULL,
  CODIGOREFERENCIA                 INTEGER,
  CODIGOFLAG                       INTEGER,
  TIPO                             VARCHAR(10),
  POSICAO                          INTEGER,
  CONSTRAINT PK_REFERENCIAS_FLAG_TECNOLOGIA PRIMARY KEY (CODIGO)
);
CREATE SEQUENCE GEN_REFERENCIAS_FLAG_TECNO;

CREATE TABLE REFERENCIAS_PERMANENCIAS (
  CODIGOREFERENCIA                 INTEGER,
  TEMPO_PERMANENCIA                DOUBLE PRECISION,
  DATAHORA_VISITA                  TIMESTAMP
);

CREATE TABLE REFERENCIAS_PROGRAMACAOHORARIO (
  CODIGO                           INTEGER NOT NULL,
  CODIGOREFERENCIAS                INTEGER,
  DATAHORA_CHEGADA                 TIMESTAMP,
  PERMANENCIA                      DOUBLE PRECISION,
  TOLERANCIA                       DOUBLE PRECISION,
  DOMINGO                          CHAR(1),
  SEGUNDA                          CHAR(1),
  TERCA                            CHAR(1),
  QUARTA                           CHAR(1),
  QUINTA                           CHAR(1),
  SEXTA                            CHAR(1),
  SABADO                           CHAR(1),
  CONSTRAINT PK_REFERENCIAS_PROGRAMACAOHORAR PRIMARY KEY (CODIGO)
);
CREATE SEQUENCE GEN_REF_PROGRAMACAOHORARIOS;

CREATE TABLE REFERENCIAS_TIPO (
  CODIGO                           INTEGER NOT NULL,
  DESCRICAO                        VARCHAR(250),
  CODIGOEMPRESA                    INTEGER,
  CORFONTE                         INTEGER,
  CORPONTO                         INTEGER,
  ICONE                            BLOB SUB_TYPE BINARY,
  CATEGORIA                        INTEGER,
  APAGADO                          CHAR(1) DEFAULT 'F',
  CONSTRAINT PK_REFERENCIAS_TIPO PRIMARY KEY (CODIGO)
);
CREATE SEQUENCE GEN_REFERENCIAS_TIPO;
CREATE INDEX IX_REFERENCIAS_TIPO_1 ON REFERENCIAS_TIPO (CODIGOEMPRESA);

CREATE TABLE REFERENCIAS_TIPOS_EMPRESAS (
  CODIGO                           INTEGER NOT NULL,
  CODIGOTIPOSREFERENCIAS           INTEGER,
  CODIGOEMPRESAS                   INTEGER,
  CONSTRAINT PK_REFERENCIAS_TIPOS_EMPRESAS PRIMARY KEY (CODIGO)
);
CREATE SEQUENCE GEN_REFERENCIAS_TIPOS_EMPRESAS;

/* Imported service-order batches of the route planner. */
CREATE TABLE ROTEIRIZADOR_LOTES (
  CODIGO                           INTEGER NOT NULL,
  RETRANCA                         VARCHAR(64),
  DATA_PROGRAMACAO                 TIMESTAMP,
  DATAHORA_IMPORTADO               TIMESTAMP,
  PROCESSADO                       CHAR(1),
  APAGADO                          CHAR(1) DEFAULT 'F',
  CODIGOUSUARIO                    INTEGER,
  NR_SERVICOS                      INTEGER,
  CODIGOEMPRESA                    INTEGER,
  CONSTRAINT PK_ROTEIRIZADOR_LOTES PRIMARY KEY (CODIGO)
);
CREATE INDEX IX_ROTEIRIZADOR_LOTES_0 ON ROTEIRIZADOR_LOTES (CODIGOEMPRESA);
CREATE SEQUENCE GEN_ROTEIRIZADOR_LOTES;
SET TERM ^ ;
CREATE TRIGGER BI_ROTEIRIZADOR_LOTES FOR ROTEIRIZADOR_LOTES ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.CODIGO IS NULL) THEN NEW.CODIGO = NEXT VALUE FOR GEN_ROTEIRIZADOR_LOTES;
END^
SET TERM ; ^

/* Service orders of a batch. */
CREATE TABLE ROTEIRIZADOR_LOTES_OS (
  CODIGO                           INTEGER NOT NULL,
  CODIGOLOTE                       INTEGER,
  CODIGO_TAB_REP_RESUMO            INTEGER,
  CODIGO_OS                        VARCHAR(64),
  ENDERECO                         VARCHAR(250),
  NUMERO                           VARCHAR(20),
  COMPLEMENTO                      VARCHAR(64),
  CIDADE                           VARCHAR(64),
  UF                               VARCHAR(3),
  ORDEMEXEC                        INTEGER,
  AREA                             VARCHAR(64),
  MICRO_AREA                       VARCHAR(64),
  SESSAO_SERVICO                   VARCHAR(64),
  TIPO_SERVICO                     INTEGER,
  TEMPO_MAX_ATENDIMENTO            DOUBLE PRECISION,
  LATITUDE                         INTEGER,
  LONGITUDE                        INTEGER,
  DATAHORA_INDICADOR               TIMESTAMP,
  APAGADO                          CHAR(1) DEFAULT 'F',
  INCONFORMIDADE                   INTEGER DEFAULT 0,
  DATA_HORA_PREVISTA               TIMESTAMP,
  DESCRICAO_CLIENTE                VARCHAR(250),
  CONSTRAINT PK_ROTEIRIZADOR_LOTES_OS PRIMARY KEY (CODIGO)
);
CREATE SEQUENCE GEN_ROTEIRIZADOR_LOTES_OS;
SET TERM ^ ;
CREATE TRIGGER BI_ROTEIRIZADOR_LOTES_OS FOR ROTEIRIZADOR_LOTES_OS ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.CODIGO IS NULL) THEN NEW.CODIGO = NEXT VALUE FOR GEN_ROTEIRIZADOR_LOTES_OS;
END^
/* The importer outside the system leaves a batch's company empty: its first order naming a
   sector (AREA = the sector's APELIDO) of exactly one company fills it. */
CREATE TRIGGER AI_ROTEIRIZADOR_LOTES_OS FOR ROTEIRIZADOR_LOTES_OS ACTIVE AFTER INSERT POSITION 0 AS
  DECLARE VARIABLE EMPRESAS INTEGER;
  DECLARE VARIABLE EMPRESA INTEGER;
BEGIN
  IF (NEW.CODIGOLOTE IS NOT NULL AND NEW.AREA IS NOT NULL) THEN
  BEGIN
    SELECT COUNT(DISTINCT M.CODIGOEMPRESA), MIN(M.CODIGOEMPRESA) FROM SETORES S
      JOIN MACROSETORES M ON M.CODIGO = S.CODIGOMACROSETOR AND COALESCE(M.APAGADO, 'F') = 'F'
      WHERE S.APELIDO = NEW.AREA AND COALESCE(S.APAGADO, 'F') = 'F'
      INTO :EMPRESAS, :EMPRESA;
    IF (EMPRESAS = 1) THEN
      UPDATE ROTEIRIZADOR_LOTES SET CODIGOEMPRESA = :EMPRESA WHERE CODIGO = NEW.CODIGOLOTE AND CODIGOEMPRESA IS NULL;
  END
END^
SET TERM ; ^

/* Customer routes (itineraries of customers). */
CREATE TABLE ROTEIROS (
  CODIGO                           INTEGER NOT NULL,
  DESCRICAO                        VARCHAR(64),
  APELIDO                          VARCHAR(10),
  CODIGOEMPRESA                    INTEGER,
  CODIGOOPERACOES                  INTEGER,
  APAGADO                          CHAR(1) DEFAULT 'F',
  CONSTRAINT PK_ROTEIROS PRIMARY KEY (CODIGO)
);
CREATE SEQUENCE GEN_ROTEIROS;
CREATE INDEX IX_ROTEIROS_0 ON ROTEIROS (CODIGOEMPRESA);

CREATE TABLE ROTEIROS_CLIENTES (
  CODIGO                           INTEGER NOT NULL,
  CODIGOROTEIRO                    INTEGER,
  CODIGOCLIENTE                    INTEGER,
  CODIGOTURNO                      INTEGER,
  CODIGOPERIODOVISITA              INTEGER,
  CODIGOPERIODOENTREGA             INTEGER,
  VISITACUSTOMIZADA                CHAR(1),
  PROGRAMACAOCUSTOMIZADA           CHAR(1),
  APAGADO                          CHAR(1) DEFAULT 'F',
  CONSTRAINT PK_ROTEIROS_CLIENTES PRIMARY KEY (CODIGO)
);
CREATE SEQUENCE GEN_ROTEIROS_CLIENTES;

/* Road-distance cache (DISTANCIA in km with its fraction, TEMPO in seconds); index the four
   lookup columns. */
CREATE TABLE ROTERIZACAO_DISTANCIA (
  CODIGO                           INTEGER NOT NULL,
  CODIGO_ORIGEM                    INTEGER,
  TIPO_ORIGEM                      VARCHAR(10),
  CODIGO_DESTINO                   INTEGER,
  TIPO_DESTINO                     VARCHAR(10),
  DISTANCIA                        DOUBLE PRECISION,
  TEMPO                            DOUBLE PRECISION,
  DATAHORA_ATUALIZACAO             TIMESTAMP,
  CONSTRAINT PK_ROTERIZACAO_DISTANCIA PRIMARY KEY (CODIGO)
);
CREATE SEQUENCE GEN_ROTERIZACAO_DISTANCIA;
CREATE INDEX IX_ROTERIZACAO_DISTANCIA_0 ON ROTERIZACAO_DISTANCIA (CODIGO_ORIGEM);
