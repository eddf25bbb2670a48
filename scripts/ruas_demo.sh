#!/usr/bin/env bash
# Makes the demonstration city's street map: an MBTiles file (zooms 12-18) drawn offline with GDAL
# from the database's own geometry, for the client's [Mapa] TilesVetorial.
#   scripts/ruas_demo.sh <path | 127.0.0.1:/abs/path> <out.mbtiles> [<streets.txt>]
# With a third argument it also writes the named streets, neighbourhoods and known addresses the
# demo's map gateway answers from (ferramentas/gatewaymapas/mapa_ruas.h has the format): each
# route stretch's street with its points, the turn between two streets named by the stretch that
# turns, the macro-sectors as neighbourhoods, the references' and customers' addresses.
# The streets are the active sector routes (their points in order, the turns between passes
# included) and the sector areas' edges; the areas' edge lines are carried on, a block apart,
# over a margin around the city, so the blocks around the sectors have their streets too. Drawn
# in web-mercator at zoom 18's resolution (street casing and fill as buffers in metres), then
# the lower zooms as averaged overviews.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
[ $# -eq 2 ] || [ $# -eq 3 ] || { echo "usage: $0 <path | 127.0.0.1:/abs/path> <out.mbtiles> [<streets.txt>]" >&2; exit 2; }
alvo=$1
saida=$2
ruas=${3:-}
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

if [ -n "$ruas" ]; then
  # One column per row, fields joined by "|" (isql pads the column: the ends are trimmed).
  "$ROOT/scripts/database.sh" consulta "$alvo" > "$trabalho/nomes.txt" <<'SQL'
SELECT 'T|' || T.CODIGOROTA || '|' || COALESCE(TRIM(T.RUA), '') || '|' || COALESCE(P.LATITUDE, '') || '|' ||
       COALESCE(P.LONGITUDE, '')
  FROM SETORES_ROTAS_TRECHOS T JOIN SETORES_ROTAS R ON R.CODIGO = T.CODIGOROTA
  LEFT JOIN SETORES_ROTAS_TRECHOS_PONTOS P ON P.CODIGOTRECHO = T.CODIGO
  WHERE R.ATIVO = 'T' AND COALESCE(R.APAGADO, 'F') = 'F'
  ORDER BY T.CODIGOROTA, T.SEQUENCIA, P.SEQUENCIA, P.CODIGO;
SELECT 'B|' || M.CODIGO || '|' || TRIM(M.DESCRICAO) || '|' || C.LATITUDE || '|' || C.LONGITUDE
  FROM MACROSETORES M JOIN MACROSETORES_COORDENADAS C ON C.CODIGOMACROSETOR = M.CODIGO
  WHERE COALESCE(M.APAGADO, 'F') = 'F' AND M.DESCRICAO IS NOT NULL
  ORDER BY M.CODIGO, C.CODIGO;
SELECT 'P|' || TRIM(ENDERECO) || '|' || COALESCE(NUMERO, '') || '|' || COALESCE(TRIM(BAIRRO), '') || '|' ||
       COALESCE(TRIM(CIDADE), '') || '|' || COALESCE(TRIM(UF), '') || '|' || COALESCE(TRIM(CEP), '') || '|' ||
       LATITUDE || '|' || LONGITUDE
  FROM REFERENCIAS WHERE COALESCE(APAGADO, 'F') = 'F' AND ENDERECO > '' AND LATITUDE IS NOT NULL AND LONGITUDE IS NOT NULL;
SELECT 'P|' || TRIM(ENDERECO) || '|' || COALESCE(NUMERO, '') || '|' || COALESCE(TRIM(BAIRRO), '') || '|' ||
       COALESCE(TRIM(CIDADE), '') || '|' || COALESCE(TRIM(UF), '') || '|' || COALESCE(TRIM(CEP), '') || '|' ||
       LATITUDE || '|' || LONGITUDE
  FROM CLIENTES WHERE COALESCE(APAGADO, 'F') = 'F' AND ENDERECO > '' AND LATITUDE IS NOT NULL AND LONGITUDE IS NOT NULL;
SQL
  mkdir -p "$(dirname "$ruas")"
  python3 - "$trabalho/nomes.txt" "$ruas.novo" <<'PY'
import sys
entrada, saida = sys.argv[1], sys.argv[2]
def grau(micro):
    return "%.6f" % (int(micro) / 1e6)
def limpo(t):
    return t.replace("|", " ").strip()
rotas, bairros, enderecos = {}, {}, []
for linha in open(entrada, encoding="utf-8"):
    c = [x.strip() for x in linha.strip().split("|")]
    if c[0] == "T" and len(c) == 5:
        rotas.setdefault(c[1], []).append((c[2], c[3], c[4]))
    elif c[0] == "B" and len(c) == 5:
        bairros.setdefault(c[1], (c[2], []))[1].append((c[3], c[4]))
    elif c[0] == "P" and len(c) == 9:
        enderecos.append(c[1:])
linhas = []
for trechos in rotas.values():
    # Points in order; a stretch without points but another street's name is the turn into the next.
    nome, pontos, ultimo, curva = None, [], None, None
    for rua, lat, lon in trechos:
        if not lat or not lon:
            if rua and rua != nome:
                curva = rua
            continue
        p = (int(lat), int(lon))
        if rua == nome and curva is None:
            if p != pontos[-1]:
                pontos.append(p)
        else:
            if nome and len(pontos) > 1:
                linhas.append((nome, pontos))
            if ultimo and curva and ultimo != p:
                linhas.append((curva, [ultimo, p]))
            nome, pontos, curva = rua, [p], None
        ultimo = p
    if nome and len(pontos) > 1:
        linhas.append((nome, pontos))
with open(saida, "w", encoding="utf-8") as f:
    f.write("# the demo city's streets for its map gateway (scripts/ruas_demo.sh)\n")
    vistas = set()
    for nome, pontos in linhas:
        chave = (nome, tuple(pontos))
        if not nome or chave in vistas:
            continue
        vistas.add(chave)
        f.write("R|%s|%s\n" % (limpo(nome), " ".join("%s,%s" % (grau(a), grau(b)) for a, b in pontos)))
    for nome, pontos in bairros.values():
        if len(pontos) > 2:
            f.write("B|%s|%s\n" % (limpo(nome), " ".join("%s,%s" % (grau(a), grau(b)) for a, b in pontos)))
    for e in enderecos:
        f.write("P|%s|%s,%s\n" % ("|".join(limpo(x) for x in e[:6]), grau(e[6]), grau(e[7])))
PY
  mv "$ruas.novo" "$ruas"
  echo "ruas_demo: $ruas ($(grep -c '^R|' "$ruas") street lines)"
fi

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
# Each line with the lowest zoom it is drawn at: the areas' edges and the lines carried on from
# them from zoom 12, the streets between their halves from 12 too (445 m apart in the demo), the
# routes' streets (a block apart) from 13.
linhas = [(pts, 2) for pts in rotas.values() if len(pts) > 1]
for pts in areas.values():
    if len(pts) > 2:
        linhas.append((pts + [pts[0]], 0))
todos = [p for l, _ in linhas for p in l]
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
    linhas.append(([(la, lon0), (la, lon1)], 0))
for lo in carregar(vlon, plon, lon0, lon1):
    linhas.append(([(lat0, lo), (lat1, lo)], 0))
# Every street also between blocks' halves, as the neighbourhood's small streets.
for la in carregar(vlat, plat, lat0, lat1):
    linhas.append(([(la + plat / 2, lon0), (la + plat / 2, lon1)], 1))
for lo in carregar(vlon, plon, lon0, lon1):
    linhas.append(([(lat0, lo + plon / 2), (lat1, lo + plon / 2)], 1))
feicoes = [{"type": "Feature", "properties": {"nivel": n},
            "geometry": {"type": "LineString", "coordinates": [list(merc(la, lo)) for la, lo in l]}} for l, n in linhas]
json.dump({"type": "FeatureCollection",
           "crs": {"type": "name", "properties": {"name": "urn:ogc:def:crs:EPSG::3857"}},
           "features": feicoes}, open(trabalho + "/ruas.geojson", "w"))
x0, y0 = merc(lat0, lon0)
x1, y1 = merc(lat1, lon1)
# The extent on each zoom's tile grid, with that zoom's pixel size.
with open(trabalho + "/extensao.txt", "w") as f:
    for z in (18, 14, 13, 12):
        lado = 2 * ORIGEM / 2 ** z
        tx0, tx1 = math.floor((x0 + ORIGEM) / lado), math.ceil((x1 + ORIGEM) / lado)
        ty0, ty1 = math.floor((ORIGEM - y1) / lado), math.ceil((ORIGEM - y0) / lado)
        f.write("%d %.6f %.6f %.6f %.6f %d %d %.6f\n" % (z, tx0 * lado - ORIGEM, ORIGEM - ty1 * lado, tx1 * lado - ORIGEM,
                                                       ORIGEM - ty0 * lado, (tx1 - tx0) * 256, (ty1 - ty0) * 256,
                                                       lado / 256))
PY
# Casing and fill: the lines widened in metres (streets about 9 m, their edge 3 m more) at zooms
# 18 to 15 (15-17 the averaged overviews of 18); at 14, 13 and 12, where that is a pixel or less,
# each zoom is drawn by itself with widths in its own pixels (casing about 3, fill 1.5) and
# without the lines too close to tell apart there, then put into the same file.
desenhar() {  # <zoom> <xmin> <ymin> <xmax> <ymax> <width> <height> <casing m> <fill m> <level> <file>
  local z=$1 xmin=$2 ymin=$3 xmax=$4 ymax=$5 largura=$6 altura=$7 borda=$8 leito=$9 nivel=${10} arq=${11}
  for parte in borda:$borda leito:$leito; do
    nome=${parte%%:*}; largo=${parte#*:}
    ogr2ogr -f GeoJSON "$trabalho/$nome-$z.geojson" "$trabalho/ruas.geojson" -dialect sqlite \
      -sql "SELECT ST_Union(ST_Buffer(geometry, $largo)) AS geometry FROM ruas WHERE nivel <= $nivel"
  done
  rm -f "$arq"
  gdal_rasterize -q -of MBTILES -ot Byte -init 238 -init 234 -init 226 -te "$xmin" "$ymin" "$xmax" "$ymax" \
    -ts "$largura" "$altura" -a_srs EPSG:3857 -burn 160 -burn 153 -burn 140 -co TILE_FORMAT=PNG8 -co NAME="Norvale demo" \
    -co ZOOM_LEVEL_STRATEGY=AUTO "$trabalho/borda-$z.geojson" "$arq"
  gdal_rasterize -q -burn 255 -burn 255 -burn 255 -b 1 -b 2 -b 3 "$trabalho/leito-$z.geojson" "$arq"
}

mkdir -p "$(dirname "$saida")"
rm -f "$saida.novo"
while read -r z xmin ymin xmax ymax largura altura pixel; do
  if [ "$z" = 18 ]; then
    desenhar 18 "$xmin" "$ymin" "$xmax" "$ymax" "$largura" "$altura" 8 5 2 "$saida.novo" < /dev/null
    gdaladdo -q -r average "$saida.novo" 2 4 8 < /dev/null
  else
    nivel=2; [ "$z" -le 12 ] && nivel=1
    fator=$([ "$z" = 14 ] && echo 1.6 || echo 1.2)
    desenhar "$z" "$xmin" "$ymin" "$xmax" "$ymax" "$largura" "$altura" \
      "$(python3 -c "print($pixel * $fator)")" "$(python3 -c "print($pixel * $fator / 2)")" "$nivel" "$trabalho/z$z.mbtiles" < /dev/null
  fi
done < "$trabalho/extensao.txt"
python3 - "$saida.novo" "$trabalho" <<'PY'
import sqlite3, sys
saida, trabalho = sys.argv[1], sys.argv[2]
db = sqlite3.connect(saida)
for z in (14, 13, 12):
    db.execute("ATTACH DATABASE ? AS z", (f"{trabalho}/z{z}.mbtiles",))
    db.execute("DELETE FROM tiles WHERE zoom_level = ?", (z,))
    db.execute("INSERT INTO tiles (zoom_level, tile_column, tile_row, tile_data) "
               "SELECT zoom_level, tile_column, tile_row, tile_data FROM z.tiles WHERE zoom_level = ?", (z,))
    db.commit()
    db.execute("DETACH DATABASE z")
db.execute("DELETE FROM metadata WHERE name = 'minzoom'")
db.execute("INSERT INTO metadata (name, value) VALUES ('minzoom', '12')")
db.commit()
PY
mv "$saida.novo" "$saida"
echo "ruas_demo: $saida ($(du -h "$saida" | cut -f1), zooms 12-18)"
