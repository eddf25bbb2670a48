/* A vehicle's configuration rows, checksums and the peripherals a unit carries are read per vehicle
   when the store loads its vehicle lists: without these indexes each vehicle's read scanned the
   whole table, and a list of 19,000 vehicles took many minutes of the database's time. */
CREATE INDEX IX_VEICULOS_CG_VEICULO ON VEICULOS_CG (CODIGO_VEICULO);
CREATE INDEX IX_VEICULOS_CG_CRC_VEICULO ON VEICULOS_CG_CRC (CODIGO_VEICULO);
CREATE INDEX IX_VEICULOS_DISPOSITIVOS_AVLS ON VEICULOS_DISPOSITIVOS (CODIGOAVLS);
COMMIT;
