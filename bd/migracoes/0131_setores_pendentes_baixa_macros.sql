/* First-generation macro downloads keep their sector news beside the macro too, until the broker
   has confirmed them. ORIGEM tells whose rows they are ('R' a macro answer, 'M' a downloaded
   macro; rows written before it are answers'), IDENTIFICADOR_VEICULO the vehicle identifier a
   notice names (NULL: the vehicle's own; a customer-rule sector start names none). The store
   reads its stored macros, so that a download brought again stores none twice. */
ALTER TABLE MACROS_SETORES_PENDENTES ADD ORIGEM CHAR(1);
ALTER TABLE MACROS_SETORES_PENDENTES ADD IDENTIFICADOR_VEICULO VARCHAR(64);
COMMIT;
GRANT SELECT ON MCR_FUNCOES TO ROLE NMTSSJ;
COMMIT;
