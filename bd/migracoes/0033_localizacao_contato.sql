/* A stored location keeps the name of a contact beside its phone, as its editor and list show. */
ALTER TABLE LOCALIZACAO ADD CONTATO VARCHAR(64);
COMMIT;
