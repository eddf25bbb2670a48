/* The sector screen's day list joins each sector to its run of the day and counts the pacman
   points of its schedules of the day. Without these indexes Firebird read both tables whole for
   every row of the list: at 600 sectors the list took 51 s (112 million fetches), and both tables
   grow by a day's runs every day. With them each row's run and schedules are index probes. */
CREATE INDEX IX_SETORES_REALIZADOS_2 ON SETORES_REALIZADOS (CODIGOSETOR, DATA_EXECUCAO);
CREATE INDEX IX_SETORES_CUMPRIMENTO_0 ON SETORES_CUMPRIMENTO (CODIGOSETOR, DATA_CUMPRIMENTO);
COMMIT;
