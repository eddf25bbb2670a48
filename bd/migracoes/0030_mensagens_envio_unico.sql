/* A driver text delivered again (the store stopped between its commit and the acknowledgement, or
   the keypad server between its forward and its own) is one send: it carries the identifier of
   the message that brought it, and the store keeps one row per identifier. Rows stored before have
   no identifier (null), which the unique index does not compare, so none of them is refused. */
ALTER TABLE MENSAGENS ADD IDENTIFICADOR_ENVIO VARCHAR(250);
COMMIT;
CREATE UNIQUE INDEX UQ_MENSAGENS_ENVIO ON MENSAGENS (IDENTIFICADOR_ENVIO);
COMMIT;
/* The store looks the identifier up before it writes the text. */
GRANT SELECT ON MENSAGENS TO ROLE NMTSSJ;
COMMIT;
