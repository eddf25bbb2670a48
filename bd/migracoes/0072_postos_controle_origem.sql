/* A control post made from a reference or a customer keeps that place's code (TIPO 'R' or 'C'),
   and each post its position in the list the unit was given. */
ALTER TABLE PLANOS_PONTOSVIRTUAIS ADD CODIGOTIPO INTEGER;
ALTER TABLE PLANOS_PONTOSVIRTUAIS ADD POSICAO_AVL INTEGER;
COMMIT;
