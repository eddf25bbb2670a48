/* A notice's display start is a date and time like its end: the column held one character, so the
   start typed in the notice editor could not be stored. Earlier values were never dates; they go. */
ALTER TABLE INFORMATIVOS ADD INICIO_EXIBICAO_NOVO TIMESTAMP;
COMMIT;
ALTER TABLE INFORMATIVOS DROP INICIO_EXIBICAO;
COMMIT;
ALTER TABLE INFORMATIVOS ALTER COLUMN INICIO_EXIBICAO_NOVO TO INICIO_EXIBICAO;
ALTER TABLE INFORMATIVOS ALTER COLUMN INICIO_EXIBICAO POSITION 4;
COMMIT;
