/* The customer a service order is for, as the order import names it: the technicians' order
   report prints it beside the order. */
ALTER TABLE ROTEIRIZADOR_LOTES_OS ADD DESCRICAO_CLIENTE VARCHAR(250);
COMMIT;
