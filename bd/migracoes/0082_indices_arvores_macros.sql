/* A tree's nodes are read by their tree, and a node's visibility rules, query rules and dynamic
   tables by their node: without these indexes each such read scanned the whole table (the clone
   sources of a company's trees, tens of thousands of nodes, took minutes). */
CREATE INDEX IX_MACROS_ARVORE_0 ON MACROS_ARVORE (CODIGO_MACRO);
CREATE INDEX IX_MACROS_VISIBILIDADE_0 ON MACROS_VISIBILIDADE (CODIGO_MACRO_ARVORE);
CREATE INDEX IX_MACROS_CONSULTA_0 ON MACROS_CONSULTA (CODIGO_MACRO_ARVORE);
CREATE INDEX IX_MACROS_TABELA_DINAMICA_0 ON MACROS_TABELA_DINAMICA (CODIGO_MACRO_ARVORE);
COMMIT;
