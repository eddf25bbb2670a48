/* The odometer the driver types in the start-of-shift entry, in km; null when none was typed
   (the odometer report reads it as 0). */
ALTER TABLE MCR_INICIO ADD KM DOUBLE PRECISION;
COMMIT;
