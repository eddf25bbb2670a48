/* The rest of the tracking screens' entries in the menu tree, so that a user type can be given them
   and the screens show them: below "Rastreamento Setores" (122) its menu's items, "Turno e
   Motorista" (15) and "Colunas" (0) with the grid's column permissions 1-17 below it; below
   "Controle de Passagem" (149) the rest of its map menu; below "Abrir Veículo" (2) of "Rastreamento
   Geral" (25) the vehicle screen's map menu, nested as the menu is (its commands, history, real
   time and tools; the menu's "Referências" and "Clientes" go by the main menu's own 1 and 2). The
   demonstration company's ADMINISTRADOR and the operating company's ADMINISTRADOR hold them all; the
   demonstration's OPERADOR, a dispatcher, all but the changes of a sector's area or radii and of
   the customer and reference registries. The dispatcher also reads the company's, customers',
   references' and vehicles' lists, and no longer adds, changes or deletes the company. Entries
   and permissions already there stay, but for that; safe to run again. The same statements are
   migration 0124, for databases seeded before them. */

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
        SELECT 122 AS PAI, 126 AS TAG, 'Visualizar Todos' AS DESCRICAO, 11 AS POSICAO, 'T' AS TIPOMENU FROM RDB$DATABASE UNION ALL
        SELECT 122, 127, 'Auto-Centralizar', 12, 'T' FROM RDB$DATABASE UNION ALL
        SELECT 122, 128, 'Zoom', 13, 'T' FROM RDB$DATABASE UNION ALL
        SELECT 122, 135, 'Identificar Veículo', 14, 'T' FROM RDB$DATABASE UNION ALL
        SELECT 122, 129, 'Atividades', 15, 'T' FROM RDB$DATABASE UNION ALL
        SELECT 122, 137, 'Abrir Setor', 16, 'T' FROM RDB$DATABASE UNION ALL
        SELECT 122, 181, 'Pesquisar Setor', 17, 'T' FROM RDB$DATABASE UNION ALL
        SELECT 122, 15, 'Turno e Motorista', 18, 'F' FROM RDB$DATABASE UNION ALL
        SELECT 122, 0, 'Colunas', 19, 'F' FROM RDB$DATABASE UNION ALL
        SELECT 149, 300, 'Localizar Endereço', 11, 'T' FROM RDB$DATABASE UNION ALL
        SELECT 149, 301, 'Remover Endereços', 12, 'T' FROM RDB$DATABASE UNION ALL
        SELECT 149, 304, 'Imprimir Tela', 13, 'T' FROM RDB$DATABASE UNION ALL
        SELECT 149, 309, 'Reposicionar', 14, 'T' FROM RDB$DATABASE UNION ALL
        SELECT 149, 310, 'Remover Área', 15, 'T' FROM RDB$DATABASE UNION ALL
        SELECT 149, 311, 'Verificar Passagem', 16, 'T' FROM RDB$DATABASE) F ON F.PAI = P.TAG
 WHERE P.TIPOMENU = 'T' AND COALESCE(P.APAGADO, 'F') = 'F'
   AND NOT EXISTS (SELECT 1 FROM PERFIL X
                    WHERE X.CODIGOPAI = P.CODIGO AND X.TIPOMENU = F.TIPOMENU AND X.TAG = F.TAG);

/* The sector grid's columns, below "Colunas" of "Rastreamento Setores". */
INSERT INTO PERFIL (CODIGO, CODIGOPAI, DESCRICAO, TAG, POSICAO, TIPOMENU, APAGADO)
SELECT NEXT VALUE FOR PERFIL_GEN, C.CODIGO, F.DESCRICAO, F.TAG, F.TAG, 'F', 'F'
  FROM PERFIL P
  JOIN PERFIL C ON C.CODIGOPAI = P.CODIGO AND C.TIPOMENU = 'F' AND C.TAG = 0 AND COALESCE(C.APAGADO, 'F') = 'F'
  CROSS JOIN (
        SELECT 1 AS TAG, 'Situação' AS DESCRICAO FROM RDB$DATABASE UNION ALL
        SELECT 2, 'Status' FROM RDB$DATABASE UNION ALL
        SELECT 3, 'Última Atividade' FROM RDB$DATABASE UNION ALL
        SELECT 4, 'Apelido' FROM RDB$DATABASE UNION ALL
        SELECT 5, 'Macro Setor' FROM RDB$DATABASE UNION ALL
        SELECT 6, 'Operação' FROM RDB$DATABASE UNION ALL
        SELECT 7, 'Agenda' FROM RDB$DATABASE UNION ALL
        SELECT 8, 'Controle' FROM RDB$DATABASE UNION ALL
        SELECT 9, 'Placa' FROM RDB$DATABASE UNION ALL
        SELECT 10, 'Último Periódico' FROM RDB$DATABASE UNION ALL
        SELECT 11, 'Ignição' FROM RDB$DATABASE UNION ALL
        SELECT 12, 'Alarmes' FROM RDB$DATABASE UNION ALL
        SELECT 13, 'Vel' FROM RDB$DATABASE UNION ALL
        SELECT 14, 'Logradouro' FROM RDB$DATABASE UNION ALL
        SELECT 15, 'Turno e Motorista' FROM RDB$DATABASE UNION ALL
        SELECT 16, 'Veículo e % Concluído' FROM RDB$DATABASE UNION ALL
        SELECT 17, 'Manutenção' FROM RDB$DATABASE) F
 WHERE P.TIPOMENU = 'T' AND P.TAG = 122 AND COALESCE(P.APAGADO, 'F') = 'F'
   AND NOT EXISTS (SELECT 1 FROM PERFIL X WHERE X.CODIGOPAI = C.CODIGO AND X.TIPOMENU = 'F' AND X.TAG = F.TAG);

/* The vehicle screen's map menu, below "Abrir Veículo" of "Rastreamento Geral": its first level. */
INSERT INTO PERFIL (CODIGO, CODIGOPAI, DESCRICAO, TAG, POSICAO, TIPOMENU, APAGADO)
SELECT NEXT VALUE FOR PERFIL_GEN, A.CODIGO, F.DESCRICAO, F.TAG, F.POSICAO, 'T', 'F'
  FROM PERFIL P
  JOIN PERFIL A ON A.CODIGOPAI = P.CODIGO AND A.TIPOMENU = 'F' AND A.TAG = 2 AND COALESCE(A.APAGADO, 'F') = 'F'
  CROSS JOIN (
        SELECT 49 AS TAG, 'Ferramentas' AS DESCRICAO, 11 AS POSICAO FROM RDB$DATABASE UNION ALL
        SELECT 217, 'Remover', 12 FROM RDB$DATABASE UNION ALL
        SELECT 154, 'Cadastrar', 13 FROM RDB$DATABASE UNION ALL
        SELECT 67, 'Visualizar', 14 FROM RDB$DATABASE UNION ALL
        SELECT 155, 'Mostrar Clientes e Referências', 15 FROM RDB$DATABASE UNION ALL
        SELECT 52, 'Editar Cliente', 16 FROM RDB$DATABASE UNION ALL
        SELECT 53, 'Editar Referência', 17 FROM RDB$DATABASE UNION ALL
        SELECT 156, 'Reposicionar Cliente', 18 FROM RDB$DATABASE UNION ALL
        SELECT 157, 'Reposicionar Referência', 19 FROM RDB$DATABASE UNION ALL
        SELECT 85, 'Iniciar Tempo Real', 20 FROM RDB$DATABASE UNION ALL
        SELECT 77, 'Localizar Último Periódico', 21 FROM RDB$DATABASE UNION ALL
        SELECT 70, 'Obter Distância', 22 FROM RDB$DATABASE UNION ALL
        SELECT 87, 'Obter Localização Atual', 23 FROM RDB$DATABASE UNION ALL
        SELECT 173, 'Obter Periódicos', 24 FROM RDB$DATABASE UNION ALL
        SELECT 89, 'Obter Histórico', 25 FROM RDB$DATABASE UNION ALL
        SELECT 92, 'Opções do Histórico', 26 FROM RDB$DATABASE UNION ALL
        SELECT 158, 'Eliminar Histórico', 27 FROM RDB$DATABASE UNION ALL
        SELECT 159, 'Exportar Histórico', 28 FROM RDB$DATABASE UNION ALL
        SELECT 160, 'Esconder Histórico', 29 FROM RDB$DATABASE UNION ALL
        SELECT 124, 'Selecionar Setores', 30 FROM RDB$DATABASE UNION ALL
        SELECT 111, 'Selecionar Setor Neste Ponto', 31 FROM RDB$DATABASE UNION ALL
        SELECT 74, 'Esconder Setor', 32 FROM RDB$DATABASE UNION ALL
        SELECT 123, 'Verificar Cumprimento', 33 FROM RDB$DATABASE) F
 WHERE P.TIPOMENU = 'T' AND P.TAG = 25 AND COALESCE(P.APAGADO, 'F') = 'F'
   AND NOT EXISTS (SELECT 1 FROM PERFIL X WHERE X.CODIGOPAI = A.CODIGO AND X.TIPOMENU = 'T' AND X.TAG = F.TAG);

/* Its submenus' items, below their submenu. */
INSERT INTO PERFIL (CODIGO, CODIGOPAI, DESCRICAO, TAG, POSICAO, TIPOMENU, APAGADO)
SELECT NEXT VALUE FOR PERFIL_GEN, S.CODIGO, F.DESCRICAO, F.TAG, F.POSICAO, 'T', 'F'
  FROM PERFIL P
  JOIN PERFIL A ON A.CODIGOPAI = P.CODIGO AND A.TIPOMENU = 'F' AND A.TAG = 2 AND COALESCE(A.APAGADO, 'F') = 'F'
  JOIN PERFIL S ON S.CODIGOPAI = A.CODIGO AND S.TIPOMENU = 'T' AND COALESCE(S.APAGADO, 'F') = 'F'
  JOIN (
        SELECT 49 AS PAI, 78 AS TAG, 'Rotear' AS DESCRICAO, 1 AS POSICAO FROM RDB$DATABASE UNION ALL
        SELECT 49, 79, 'Geocode', 2 FROM RDB$DATABASE UNION ALL
        SELECT 49, 80, 'Medir Distância', 3 FROM RDB$DATABASE UNION ALL
        SELECT 49, 81, 'Localizar Endereço', 4 FROM RDB$DATABASE UNION ALL
        SELECT 49, 75, 'Imprimir Tela', 5 FROM RDB$DATABASE UNION ALL
        SELECT 49, 82, 'Localizar Clientes ou Referências', 6 FROM RDB$DATABASE UNION ALL
        SELECT 217, 66, 'Rota', 1 FROM RDB$DATABASE UNION ALL
        SELECT 217, 218, 'Setores', 2 FROM RDB$DATABASE UNION ALL
        SELECT 217, 219, 'Periódicos', 3 FROM RDB$DATABASE UNION ALL
        SELECT 217, 220, 'Distâncias', 4 FROM RDB$DATABASE UNION ALL
        SELECT 217, 221, 'Endereços', 5 FROM RDB$DATABASE UNION ALL
        SELECT 217, 117, 'Tempo Real', 6 FROM RDB$DATABASE UNION ALL
        SELECT 217, 261, 'Pontos de Parada', 7 FROM RDB$DATABASE UNION ALL
        SELECT 217, 262, 'Excessos Velocidade', 8 FROM RDB$DATABASE UNION ALL
        SELECT 217, 263, 'Histórico de Rastreamento', 9 FROM RDB$DATABASE UNION ALL
        SELECT 154, 50, 'Novo Cliente', 1 FROM RDB$DATABASE UNION ALL
        SELECT 154, 51, 'Nova Referência', 2 FROM RDB$DATABASE UNION ALL
        SELECT 67, 68, 'Todos Clientes', 1 FROM RDB$DATABASE UNION ALL
        SELECT 67, 69, 'Todas Referências', 2 FROM RDB$DATABASE UNION ALL
        SELECT 70, 71, 'Veículos', 1 FROM RDB$DATABASE UNION ALL
        SELECT 70, 72, 'Clientes', 2 FROM RDB$DATABASE UNION ALL
        SELECT 70, 73, 'Referências', 3 FROM RDB$DATABASE UNION ALL
        SELECT 173, 174, 'Últimos 100 Pontos', 1 FROM RDB$DATABASE UNION ALL
        SELECT 173, 175, 'Do Período', 2 FROM RDB$DATABASE UNION ALL
        SELECT 89, 91, 'Últimos 100 Pontos', 1 FROM RDB$DATABASE UNION ALL
        SELECT 89, 90, 'Do Período', 2 FROM RDB$DATABASE UNION ALL
        SELECT 92, 93, 'Localizar Início', 1 FROM RDB$DATABASE UNION ALL
        SELECT 92, 94, 'Localizar Fim', 2 FROM RDB$DATABASE UNION ALL
        SELECT 92, 95, 'Localizar Data Hora', 3 FROM RDB$DATABASE UNION ALL
        SELECT 92, 96, 'Visualizar Pontos de Parada', 4 FROM RDB$DATABASE UNION ALL
        SELECT 92, 97, 'Visualizar Excessos de Velocidade', 5 FROM RDB$DATABASE UNION ALL
        SELECT 92, 98, 'Visualizar Estatísticas', 6 FROM RDB$DATABASE UNION ALL
        SELECT 92, 99, 'Visualizar Sentido', 7 FROM RDB$DATABASE UNION ALL
        SELECT 92, 100, 'Mostrar Tempos de Pontos de Parada', 8 FROM RDB$DATABASE UNION ALL
        SELECT 158, 167, 'Tudo', 1 FROM RDB$DATABASE UNION ALL
        SELECT 158, 168, 'Dentro do Polígono', 2 FROM RDB$DATABASE UNION ALL
        SELECT 158, 169, 'Fora do Polígono', 3 FROM RDB$DATABASE UNION ALL
        SELECT 158, 170, 'Por Viagem', 4 FROM RDB$DATABASE UNION ALL
        SELECT 159, 171, 'para Shape File', 1 FROM RDB$DATABASE UNION ALL
        SELECT 159, 172, 'para XML', 2 FROM RDB$DATABASE) F ON F.PAI = S.TAG
 WHERE P.TIPOMENU = 'T' AND P.TAG = 25 AND COALESCE(P.APAGADO, 'F') = 'F'
   AND NOT EXISTS (SELECT 1 FROM PERFIL X WHERE X.CODIGOPAI = S.CODIGO AND X.TIPOMENU = 'T' AND X.TAG = F.TAG);

/* The entries below "Rastreamento Setores", its "Colunas", "Controle de Passagem" and the vehicle
   screen's "Abrir Veículo" with its submenus. */
INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL)
SELECT T.CODIGO, P.CODIGO
  FROM TIPOS_USUARIOS T
  JOIN EMPRESAS E ON E.CODIGO = T.CODIGOEMPRESA
  CROSS JOIN PERFIL P
 WHERE ((E.APELIDO = 'DEMO' AND T.DESCRICAO IN ('ADMINISTRADOR', 'OPERADOR'))
     OR (E.APELIDO = 'NORVALE' AND T.DESCRICAO = 'ADMINISTRADOR'))
   AND COALESCE(T.APAGADO, 'F') = 'F' AND COALESCE(P.APAGADO, 'F') = 'F'
   /* The dispatcher changes no sector's area or radii, and neither customers nor references. */
   AND NOT (T.DESCRICAO = 'OPERADOR' AND P.TIPOMENU = 'T'
            AND P.TAG IN (306, 307, 308, 309, 310, 154, 50, 51, 52, 53, 156, 157))
   AND (P.CODIGOPAI IN (SELECT Q.CODIGO FROM PERFIL Q WHERE Q.TIPOMENU = 'T' AND Q.TAG IN (122, 149))
     OR P.CODIGOPAI IN (SELECT C.CODIGO FROM PERFIL C JOIN PERFIL Q ON Q.CODIGO = C.CODIGOPAI
                         WHERE C.TIPOMENU = 'F' AND C.TAG = 0 AND Q.TIPOMENU = 'T' AND Q.TAG = 122)
     OR P.CODIGOPAI IN (SELECT A.CODIGO FROM PERFIL A JOIN PERFIL Q ON Q.CODIGO = A.CODIGOPAI
                         WHERE A.TIPOMENU = 'F' AND A.TAG = 2 AND Q.TIPOMENU = 'T' AND Q.TAG = 25)
     OR P.CODIGOPAI IN (SELECT S.CODIGO FROM PERFIL S JOIN PERFIL A ON A.CODIGO = S.CODIGOPAI
                          JOIN PERFIL Q ON Q.CODIGO = A.CODIGOPAI
                         WHERE S.TIPOMENU = 'T' AND A.TIPOMENU = 'F' AND A.TAG = 2 AND Q.TIPOMENU = 'T' AND Q.TAG = 25))
   AND NOT EXISTS (SELECT 1 FROM PERMISSOES X WHERE X.CODIGOTIPOUSUARIO = T.CODIGO AND X.CODIGOPERFIL = P.CODIGO);
/* The dispatcher reads the registries dispatch needs: the company's, customers, references and
   vehicles, each list with its printout; it adds, changes and deletes none of them (the
   registries are the administrator's). */
INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL)
SELECT T.CODIGO, P.CODIGO
  FROM TIPOS_USUARIOS T
  JOIN EMPRESAS E ON E.CODIGO = T.CODIGOEMPRESA
  CROSS JOIN PERFIL P
 WHERE E.APELIDO = 'DEMO' AND T.DESCRICAO = 'OPERADOR' AND COALESCE(T.APAGADO, 'F') = 'F'
   AND COALESCE(P.APAGADO, 'F') = 'F'
   AND ((P.TIPOMENU = 'T' AND P.TAG IN (3, 4, 8, 10, 14, 15))
     OR (P.TIPOMENU = 'F' AND P.TAG = 4
         AND P.CODIGOPAI IN (SELECT Q.CODIGO FROM PERFIL Q WHERE Q.TIPOMENU = 'T' AND Q.TAG IN (2, 4, 10, 15))))
   AND NOT EXISTS (SELECT 1 FROM PERMISSOES X WHERE X.CODIGOTIPOUSUARIO = T.CODIGO AND X.CODIGOPERFIL = P.CODIGO);
DELETE FROM PERMISSOES X
 WHERE X.CODIGOTIPOUSUARIO IN (SELECT T.CODIGO FROM TIPOS_USUARIOS T JOIN EMPRESAS E ON E.CODIGO = T.CODIGOEMPRESA
                                WHERE E.APELIDO = 'DEMO' AND T.DESCRICAO = 'OPERADOR')
   AND X.CODIGOPERFIL IN (SELECT P.CODIGO FROM PERFIL P JOIN PERFIL Q ON Q.CODIGO = P.CODIGOPAI
                           WHERE P.TIPOMENU = 'F' AND P.TAG IN (1, 2, 3) AND Q.TIPOMENU = 'T' AND Q.TAG = 2);
COMMIT;
