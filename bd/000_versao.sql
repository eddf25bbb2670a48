/* Schema versions this database holds: 1 is the base schema, every later number a file of
   bd/migracoes/ (recorded by "database.sh migrate", and here once folded into the base files). */
CREATE TABLE VERSAO_BANCO (
  VERSAO      INTEGER NOT NULL PRIMARY KEY,
  DATA_HORA   TIMESTAMP DEFAULT CURRENT_TIMESTAMP NOT NULL,
  DESCRICAO   VARCHAR(200)
);
INSERT INTO VERSAO_BANCO (VERSAO, DESCRICAO) VALUES (1, 'esquema inicial');
INSERT INTO VERSAO_BANCO (VERSAO, DESCRICAO) VALUES (2, '0002_periodico_identidade');
INSERT INTO VERSAO_BANCO (VERSAO, DESCRICAO) VALUES (3, '0003_colunas_escritas');
INSERT INTO VERSAO_BANCO (VERSAO, DESCRICAO) VALUES (4, '0004_chaves_64_bits');
INSERT INTO VERSAO_BANCO (VERSAO, DESCRICAO) VALUES (5, '0005_rotas_agendamento_geocode');
INSERT INTO VERSAO_BANCO (VERSAO, DESCRICAO) VALUES (6, '0006_identificar_macro');
INSERT INTO VERSAO_BANCO (VERSAO, DESCRICAO) VALUES (7, '0007_alarmes_unidade_horario');
INSERT INTO VERSAO_BANCO (VERSAO, DESCRICAO) VALUES (8, '0008_alarmes_processos');
INSERT INTO VERSAO_BANCO (VERSAO, DESCRICAO) VALUES (9, '0009_cumprimento_itinerario');
INSERT INTO VERSAO_BANCO (VERSAO, DESCRICAO) VALUES (10, '0010_perifericos_procedimentos');
INSERT INTO VERSAO_BANCO (VERSAO, DESCRICAO) VALUES (13, '0013_historico_gravador');
INSERT INTO VERSAO_BANCO (VERSAO, DESCRICAO) VALUES (14, '0014_reprocessamento_logs');
INSERT INTO VERSAO_BANCO (VERSAO, DESCRICAO) VALUES (15, '0015_justificativas_consulta_sql');
