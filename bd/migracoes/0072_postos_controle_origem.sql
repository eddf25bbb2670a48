/* A control post made from a reference or a customer keeps that place's code (TIPO 'R' or 'C').
   (The post's position in the list the unit was given comes with 0073.) */
ALTER TABLE PLANOS_PONTOSVIRTUAIS ADD CODIGOTIPO INTEGER;
COMMIT;
