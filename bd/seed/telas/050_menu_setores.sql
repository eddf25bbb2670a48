/* The sector screen's menu items, functionalities and grid column permissions come with the seed
   now (seed/038_funcionalidades_telas_rastreamento.sql), held by every type that needs them; rows
   of fixed codes here made a second copy of each. */
COMMIT;
