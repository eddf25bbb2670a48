/* The tracking screens' functionalities in the menu tree, so that a user type can be given them:
   below "Rastreamento" (24) the map menu's tools every map screen offers; below "Rastreamento
   Geral" (25) the chat (1) and "Abrir Veículo" (2), the vehicle's own screen, whose chat (1) and
   alarm treatment (2) lie below it, and the grid's and map's items; below "Rastreamento Setores"
   (122), "Controle de Passagem" (149), "Rastreamento Alarmes" (206) and "Previsão de Cumprimento"
   (212) their menus' items. The demonstration company's ADMINISTRADOR and OPERADOR (a dispatcher,
   who changes no sector's area or radii) and the operating company's ADMINISTRADOR hold them.
   Entries and permissions already there stay; safe to run again. The same statements are
   migration 0095 (and, for the single-sector screen's "Mostrar Rota" and "Verificar Cumprimento",
   0129), for databases seeded before them. */

/* New entries continue after the codes in use. */
SET TERM ^ ;
EXECUTE BLOCK AS
  DECLARE M INTEGER;
  DECLARE V BIGINT;
BEGIN
  SELECT COALESCE(MAX(CODIGO), 0) FROM PERFIL INTO :M;
  V = GEN_ID(PERFIL_GEN, 0);
  IF (V < M) THEN V = GEN_ID(PERFIL_GEN, M - V);
END^
SET TERM ; ^

INSERT INTO PERFIL (CODIGO, CODIGOPAI, DESCRICAO, TAG, POSICAO, TIPOMENU, APAGADO)
SELECT NEXT VALUE FOR PERFIL_GEN, P.CODIGO, F.DESCRICAO, F.TAG, F.POSICAO, F.TIPOMENU, 'F'
  FROM PERFIL P
  JOIN (
        SELECT 24 AS PAI, 188 AS TAG, 'Ferramentas do Mapa' AS DESCRICAO, 90 AS POSICAO, 'T' AS TIPOMENU FROM RDB$DATABASE UNION ALL
        SELECT 24, 189, 'Rotear', 91, 'T' FROM RDB$DATABASE UNION ALL
        SELECT 24, 190, 'Geocode', 92, 'T' FROM RDB$DATABASE UNION ALL
        SELECT 24, 191, 'Medir Distância', 93, 'T' FROM RDB$DATABASE UNION ALL
        SELECT 24, 192, 'Localizar Endereço', 94, 'T' FROM RDB$DATABASE UNION ALL
        SELECT 25, 1, 'Chat', 1, 'F' FROM RDB$DATABASE UNION ALL
        SELECT 25, 2, 'Abrir Veículo', 2, 'F' FROM RDB$DATABASE UNION ALL
        SELECT 25, 104, 'Selecionar Colunas', 3, 'T' FROM RDB$DATABASE UNION ALL
        SELECT 25, 151, 'Localizar Veículos', 4, 'T' FROM RDB$DATABASE UNION ALL
        SELECT 25, 120, 'Visualizar Setores', 5, 'T' FROM RDB$DATABASE UNION ALL
        SELECT 122, 1, 'Chat', 1, 'F' FROM RDB$DATABASE UNION ALL
        SELECT 122, 3, 'Cores dos Setores', 3, 'F' FROM RDB$DATABASE UNION ALL
        SELECT 122, 193, 'Selecionar Colunas', 4, 'T' FROM RDB$DATABASE UNION ALL
        SELECT 122, 136, 'Localizar Setor', 5, 'T' FROM RDB$DATABASE UNION ALL
        SELECT 122, 131, 'Histórico do Rastreamento', 6, 'T' FROM RDB$DATABASE UNION ALL
        SELECT 122, 132, 'Histórico Completo', 7, 'T' FROM RDB$DATABASE UNION ALL
        SELECT 122, 133, 'Histórico Somente em Coleta', 8, 'T' FROM RDB$DATABASE UNION ALL
        SELECT 122, 130, 'Mostrar Rota', 9, 'T' FROM RDB$DATABASE UNION ALL
        SELECT 122, 134, 'Verificar Cumprimento', 10, 'T' FROM RDB$DATABASE UNION ALL
        SELECT 149, 178, 'Mostrar Setor Neste Ponto', 1, 'T' FROM RDB$DATABASE UNION ALL
        SELECT 149, 179, 'Mostrar Rotas', 2, 'T' FROM RDB$DATABASE UNION ALL
        SELECT 149, 302, 'Localizar Setor', 3, 'T' FROM RDB$DATABASE UNION ALL
        SELECT 149, 303, 'Remover Setores', 4, 'T' FROM RDB$DATABASE UNION ALL
        SELECT 149, 305, 'Remover Setor', 5, 'T' FROM RDB$DATABASE UNION ALL
        SELECT 149, 306, 'Definir Área', 6, 'T' FROM RDB$DATABASE UNION ALL
        SELECT 149, 307, 'Alterar Raio de Passagem', 7, 'T' FROM RDB$DATABASE UNION ALL
        SELECT 149, 308, 'Alterar Raio de Varredura', 8, 'T' FROM RDB$DATABASE UNION ALL
        SELECT 206, 242, 'Tratar Alarmes deste Veículo', 1, 'T' FROM RDB$DATABASE UNION ALL
        SELECT 206, 246, 'Parar Tratamento deste Veículo', 2, 'T' FROM RDB$DATABASE UNION ALL
        SELECT 206, 253, 'Validar Alarme', 3, 'T' FROM RDB$DATABASE UNION ALL
        SELECT 206, 254, 'Validar Todos Alarmes deste Tipo', 4, 'T' FROM RDB$DATABASE UNION ALL
        SELECT 206, 255, 'Validar Todos Alarmes deste Veículo', 5, 'T' FROM RDB$DATABASE UNION ALL
        SELECT 206, 243, 'Mostrar Clientes do Itinerário', 6, 'T' FROM RDB$DATABASE UNION ALL
        SELECT 206, 244, 'Mostrar Histórico do Itinerário', 7, 'T' FROM RDB$DATABASE UNION ALL
        SELECT 206, 252, 'Mostrar Histórico Últimos Pontos', 8, 'T' FROM RDB$DATABASE UNION ALL
        SELECT 206, 247, 'Inserir Cliente', 9, 'T' FROM RDB$DATABASE UNION ALL
        SELECT 206, 245, 'Inserir Referência', 10, 'T' FROM RDB$DATABASE UNION ALL
        SELECT 206, 239, 'Remover Clientes', 11, 'T' FROM RDB$DATABASE UNION ALL
        SELECT 206, 240, 'Remover Referências', 12, 'T' FROM RDB$DATABASE UNION ALL
        SELECT 206, 236, 'Localizar Veículos', 13, 'T' FROM RDB$DATABASE UNION ALL
        SELECT 212, 294, 'Visualizar Todos', 1, 'T' FROM RDB$DATABASE UNION ALL
        SELECT 212, 295, 'Auto-Centralizar', 2, 'T' FROM RDB$DATABASE UNION ALL
        SELECT 212, 296, 'Zoom', 3, 'T' FROM RDB$DATABASE UNION ALL
        SELECT 212, 297, 'Abrir Setor', 4, 'T' FROM RDB$DATABASE) F ON F.PAI = P.TAG
 WHERE P.TIPOMENU = 'T' AND COALESCE(P.APAGADO, 'F') = 'F'
   AND NOT EXISTS (SELECT 1 FROM PERFIL X
                    WHERE X.CODIGOPAI = P.CODIGO AND X.TIPOMENU = F.TIPOMENU AND X.TAG = F.TAG);

/* The vehicle's own screen, below "Abrir Veículo" of "Rastreamento Geral". */
INSERT INTO PERFIL (CODIGO, CODIGOPAI, DESCRICAO, TAG, POSICAO, TIPOMENU, APAGADO)
SELECT NEXT VALUE FOR PERFIL_GEN, A.CODIGO, F.DESCRICAO, F.TAG, F.TAG, 'F', 'F'
  FROM PERFIL P
  JOIN PERFIL A ON A.CODIGOPAI = P.CODIGO AND A.TIPOMENU = 'F' AND A.TAG = 2 AND COALESCE(A.APAGADO, 'F') = 'F'
  CROSS JOIN (
        SELECT 1 AS TAG, 'Chat' AS DESCRICAO FROM RDB$DATABASE UNION ALL
        SELECT 2 AS TAG, 'Tratar Alarmes' AS DESCRICAO FROM RDB$DATABASE) F
 WHERE P.TIPOMENU = 'T' AND P.TAG = 25 AND COALESCE(P.APAGADO, 'F') = 'F'
   AND NOT EXISTS (SELECT 1 FROM PERFIL X WHERE X.CODIGOPAI = A.CODIGO AND X.TIPOMENU = 'F' AND X.TAG = F.TAG);

/* The entries above: below the tracking screens' items, and below their "Abrir Veículo". */
INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL)
SELECT T.CODIGO, P.CODIGO
  FROM TIPOS_USUARIOS T
  JOIN EMPRESAS E ON E.CODIGO = T.CODIGOEMPRESA
  CROSS JOIN PERFIL P
 WHERE ((E.APELIDO = 'DEMO' AND T.DESCRICAO IN ('ADMINISTRADOR', 'OPERADOR'))
     OR (E.APELIDO = 'NORVALE' AND T.DESCRICAO = 'ADMINISTRADOR'))
   AND COALESCE(T.APAGADO, 'F') = 'F' AND COALESCE(P.APAGADO, 'F') = 'F'
   /* The dispatcher changes no sector's area or radii. */
   AND NOT (T.DESCRICAO = 'OPERADOR' AND P.TIPOMENU = 'T' AND P.TAG IN (306, 307, 308))
   AND (P.CODIGOPAI IN (SELECT Q.CODIGO FROM PERFIL Q WHERE Q.TIPOMENU = 'T' AND Q.TAG IN (24, 25, 122, 149, 206, 212))
     OR P.CODIGOPAI IN (SELECT A.CODIGO FROM PERFIL A JOIN PERFIL Q ON Q.CODIGO = A.CODIGOPAI
                         WHERE A.TIPOMENU = 'F' AND A.TAG = 2 AND Q.TIPOMENU = 'T' AND Q.TAG = 25))
   AND NOT EXISTS (SELECT 1 FROM PERMISSOES X WHERE X.CODIGOTIPOUSUARIO = T.CODIGO AND X.CODIGOPERFIL = P.CODIGO);
COMMIT;
