#!/usr/bin/env bash
# Makes the demonstration city's street map: an MBTiles file (zooms 12-18) drawn offline with GDAL
# from the database's own geometry, for the client's [Mapa] TilesVetorial.
#   scripts/ruas_demo.sh <path | 127.0.0.1:/abs/path> <out.mbtiles>
# The streets are the active sector routes (their points in order, the turns between passes
# included) and the sector areas' edges; the areas' edge lines are carried on, a block apart,
# over a margin around the city, so the blocks around the sectors have their streets too. Drawn
# in web-mercator at zoom 18's resolution (street casing and fill as buffers in metres), then
# the lower zooms as averaged overviews.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
[ $# -eq 2 ] || { echo "usage: $0 <path | 127.0.0.1:/abs/path> <out.mbtiles>" >&2; exit 2; }
alvo=$1
saida=$2
for p in gdal_rasterize gdaladdo ogr2ogr python3; do
  command -v "$p" >/dev/null || { echo "$0: $p missing (scripts/setup.sh installs gdal-bin)" >&2; exit 1; }
done
trabalho=$(mktemp -d)
trap 'rm -rf "$trabalho"' EXIT

# Coordinates are kept in millionths of a degree.
"$ROOT/scripts/database.sh" consulta "$alvo" > "$trabalho/geometria.txt" <<'SQL'
SELECT 'R', P.CODIGOROTA, P.SEQUENCIA, P.LATITUDE, P.LONGITUDE
  FROM SETORES_ROTAS_TRECHOS_PONTOS P JOIN SETORES_ROTAS R ON R.CODIGO = P.CODIGOROTA
  WHERE R.ATIVO = 'T' AND COALESCE(R.APAGADO, 'F') = 'F'
  ORDER BY P.CODIGOROTA, P.SEQUENCIA, P.CODIGO;
SELECT 'A', C.CODIGOAREA, C.CODIGO, C.LATITUDE, C.LONGITUDE FROM SETORES_AREAS_COORDENADAS C
  ORDER BY C.CODIGOAREA, C.CODIGO;
SQL

# The streets as GeoJSON lines in web-mercator metres, and the raster's extent on zoom 18's tile
# grid (so the tiles are cut without resampling).
python3 - "$trabalho" <<'PY'
import json, math, sys
trabalho = sys.argv[1]
R = 6378137.0
ORIGEM = math.pi * R
def merc(lat, lon):
    return (math.radians(lon) * R, R * math.log(math.tan(math.pi / 4 + math.radians(lat) / 2)))
rotas, areas = {}, {}
for linha in open(trabalho + "/geometria.txt", encoding="utf-8"):
    c = linha.split()
    if len(c) != 5 or c[0] not in ("R", "A"):
        continue
    lat, lon = int(c[3]) / 1e6, int(c[4]) / 1e6
    if not (-85 < lat < 85 and -180 <= lon <= 180):
        continue
    (rotas if c[0] == "R" else areas).setdefault(c[1], []).append((lat, lon))
if not rotas and not areas:
    sys.exit("ruas_demo: the database holds no routes or sector areas to draw")
linhas = [pts for pts in rotas.values() if len(pts) > 1]
for pts in areas.values():
    if len(pts) > 2:
        linhas.append(pts + [pts[0]])
todos = [p for l in linhas for p in l]
lat0, lat1 = min(p[0] for p in todos), max(p[0] for p in todos)
lon0, lon1 = min(p[1] for p in todos), max(p[1] for p in todos)
# The blocks around: the areas' edge lines carried on a block apart over a margin of two blocks.
def grade(valores):
    v = sorted(set(round(x, 6) for x in valores))
    passos = [b - a for a, b in zip(v, v[1:]) if b - a > 1e-6]
    return v, (min(passos) if passos else 0.008)
vlat, plat = grade(p[0] for pts in areas.values() for p in pts) if areas else ([], 0.008)
vlon, plon = grade(p[1] for pts in areas.values() for p in pts) if areas else ([], 0.008)
margem = 2 * max(plat, plon)
lat0, lat1, lon0, lon1 = lat0 - margem, lat1 + margem, lon0 - margem, lon1 + margem
def carregar(valores, passo, ini, fim):
    if not valores:
        return []
    r, x = [], valores[0]
    while x > ini:
        x -= passo
    while x <= fim:
        r.append(x)
        x += passo
    return r
for la in carregar(vlat, plat, lat0, lat1):
    linhas.append([(la, lon0), (la, lon1)])
for lo in carregar(vlon, plon, lon0, lon1):
    linhas.append([(lat0, lo), (lat1, lo)])
# Every street also between blocks' halves, as the neighbourhood's small streets.
for la in carregar(vlat, plat, lat0, lat1):
    linhas.append([(la + plat / 2, lon0), (la + plat / 2, lon1)])
for lo in carregar(vlon, plon, lon0, lon1):
    linhas.append([(lat0, lo + plon / 2), (lat1, lo + plon / 2)])
feicoes = [{"type": "Feature", "properties": {},
            "geometry": {"type": "LineString", "coordinates": [list(merc(la, lo)) for la, lo in l]}} for l in linhas]
json.dump({"type": "FeatureCollection",
           "crs": {"type": "name", "properties": {"name": "urn:ogc:def:crs:EPSG::3857"}},
           "features": feicoes}, open(trabalho + "/ruas.geojson", "w"))
lado = 2 * ORIGEM / 2 ** 18
x0, y0 = merc(lat0, lon0)
x1, y1 = merc(lat1, lon1)
tx0, tx1 = math.floor((x0 + ORIGEM) / lado), math.ceil((x1 + ORIGEM) / lado)
ty0, ty1 = math.floor((ORIGEM - y1) / lado), math.ceil((ORIGEM - y0) / lado)
with open(trabalho + "/extensao.txt", "w") as f:
    f.write("%.6f %.6f %.6f %.6f %d %d\n" % (tx0 * lado - ORIGEM, ORIGEM - ty1 * lado, tx1 * lado - ORIGEM,
                                             ORIGEM - ty0 * lado, (tx1 - tx0) * 256, (ty1 - ty0) * 256))
PY
read -r xmin ymin xmax ymax largura altura < "$trabalho/extensao.txt"

# Casing and fill: the lines widened in metres (streets about 9 m, their edge 3 m more).
for parte in borda:8 leito:5; do
  nome=${parte%%:*}; largo=${parte#*:}
  ogr2ogr -f GeoJSON "$trabalho/$nome.geojson" "$trabalho/ruas.geojson" -dialect sqlite \
    -sql "SELECT ST_Union(ST_Buffer(geometry, $largo)) AS geometry FROM ruas"
done

mkdir -p "$(dirname "$saida")"
rm -f "$saida.novo"
gdal_rasterize -q -of MBTILES -ot Byte -init 238 -init 234 -init 226 -te "$xmin" "$ymin" "$xmax" "$ymax" \
  -ts "$largura" "$altura" -a_srs EPSG:3857 -burn 160 -burn 153 -burn 140 -co TILE_FORMAT=PNG8 -co NAME="Norvale demo" \
  -co ZOOM_LEVEL_STRATEGY=LOWER "$trabalho/borda.geojson" "$saida.novo"
gdal_rasterize -q -burn 255 -burn 255 -burn 255 -b 1 -b 2 -b 3 "$trabalho/leito.geojson" "$saida.novo"
gdaladdo -q -r average "$saida.novo" 2 4 8 16 32 64
mv "$saida.novo" "$saida"
echo "ruas_demo: $saida ($(du -h "$saida" | cut -f1), zooms 12-18)"
