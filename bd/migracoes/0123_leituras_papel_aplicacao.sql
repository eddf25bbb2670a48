/* The application server serves the macro test tables it already empties, the technology's CG
   types, a summary's work orders and a vehicle's primary-operation history: its role reads them. */
GRANT SELECT ON MCR_TROCAPNEUS TO ROLE TERVIA;
GRANT SELECT ON MCR_ABASTECIMENTO TO ROLE TERVIA;
GRANT SELECT ON MCR_OBSERVACAO TO ROLE TERVIA;
GRANT SELECT ON CG_TIPOS TO ROLE TERVIA;
GRANT SELECT ON TAB_REP_OS TO ROLE TERVIA;
GRANT SELECT ON GRUPOSCONTROLE_VEICULOS_HIST_OP TO ROLE TERVIA;
COMMIT;
