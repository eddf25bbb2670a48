/* A plan's control post keeps the position the unit knows it by: the sending numbers the posts
   1, 2, ... in the order it sends them, and the unit's post events name that number. */
ALTER TABLE PLANOS_PONTOSVIRTUAIS ADD POSICAO_AVL INTEGER;
COMMIT;
