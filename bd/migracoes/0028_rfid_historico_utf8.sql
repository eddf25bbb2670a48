/* A tag read at a history point is the unit's bytes taken as Windows-1252 text. Five of those
   bytes (81, 8D, 8F, 90, 9D) have no Windows-1252 character, so a column in the database's WIN1252
   refused the tag and with it the whole history packet. The column holds UTF-8, which keeps every
   tag as sent. A column's character set cannot be altered in place: a new column takes the rows
   and the name. */
ALTER TABLE RASTREAMENTO_HISTORICO_RFID ADD RFID_NOVO VARCHAR(64) CHARACTER SET UTF8;
COMMIT;
UPDATE RASTREAMENTO_HISTORICO_RFID SET RFID_NOVO = RFID;
COMMIT;
ALTER TABLE RASTREAMENTO_HISTORICO_RFID DROP RFID;
COMMIT;
ALTER TABLE RASTREAMENTO_HISTORICO_RFID ALTER COLUMN RFID_NOVO TO RFID;
ALTER TABLE RASTREAMENTO_HISTORICO_RFID ALTER COLUMN RFID POSITION 2;
COMMIT;
