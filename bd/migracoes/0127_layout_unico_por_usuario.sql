/* One browse layout per user and screen. Two first saves of the same screen at once each found no
   row and each inserted one; the screen then opened with whichever the database gave first. The
   newest row of each pair is the layout the user saved last: it is kept, the older ones go, and
   the key stops a second row from being stored again. */
DELETE FROM USUARIOS_FORMULARIOS F
 WHERE EXISTS (SELECT 1 FROM USUARIOS_FORMULARIOS N
                WHERE N.CODIGO_USUARIO = F.CODIGO_USUARIO AND N.NOME_FORMULARIO = F.NOME_FORMULARIO
                  AND N.CODIGO > F.CODIGO);
COMMIT;
ALTER TABLE USUARIOS_FORMULARIOS ADD CONSTRAINT UQ_USUARIOS_FORMULARIOS UNIQUE (CODIGO_USUARIO, NOME_FORMULARIO);
COMMIT;
