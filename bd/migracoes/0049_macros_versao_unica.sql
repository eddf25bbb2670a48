/* Two clients creating or revising a tree at once read the same highest version or revision and
   stored the same (VERSAO, CRC), the pair the units know a tree's content by. One live row per
   pair: a deleted row gives null, and nulls may repeat in a unique index. */
CREATE UNIQUE INDEX UNQ_MACROS_VERSAO_CRC ON MACROS
  COMPUTED BY (CASE WHEN APAGADO = 'T' THEN NULL ELSE CAST(VERSAO AS VARCHAR(11)) || '.' || CAST(CRC AS VARCHAR(11)) END);
COMMIT;
