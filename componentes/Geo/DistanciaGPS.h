#pragma once
// Geodesic distance between two GPS positions on the WGS-84 ellipsoid. Every program that
// measures a distance between positions calls this one routine, so that the device servers, the
// processing server and the client agree to the last digit.

// Metres along the ellipsoid from point 1 to point 2 (decimal degrees; note the longitude comes
// first for each point). Equal points give exactly 0. Nearly antipodal points, where the
// iteration does not settle, give what its last pass reached (there is no failure result).
double DistanciaPontosGPS(double Longitude1, double Latitude1, double Longitude2, double Latitude2);
