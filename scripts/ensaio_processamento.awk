# The processing run's figures (scripts/ensaio.sh --processamento) from its samples:
#   "<t> V <position> <burnt> <alarm> <moved> <history>"  the test vehicle's newest of each (seconds since
#                                        2000 of the positions' times), t the wall clock in seconds
#   "<t> B <rows>"                       the buffer's rows
#   "<t> L <load>"                       the 1-minute load average
#   "<t> C <user> <nice> <system> <idle> <iowait> ..."  the machine's CPU counters (/proc/stat),
#                                        at the start and at the road's end
#   "<t> F"                              the road ended
# Variables: queimas and alarmes, the times of the positions that burnt a point and that raised an
# alarm (ascending, space-separated); taxa, the road's positions/s; limite, the most seconds a
# position's compliance or alarm may come after its stored row.
# Prints the buffer's line, a line per kind and "check: pass" or "check: fail (...)".
function percentil(v, n, p,   k) {
  k = int(p * (n - 1) + 0.5) + 1
  return v[k]
}
function ordenar(v, n,   i, j, x) {  # insertion sort: a few hundred values
  for (i = 2; i <= n; i++) {
    x = v[i]
    for (j = i - 1; j >= 1 && v[j] > x; j--) v[j + 1] = v[j]
    v[j + 1] = x
  }
}
# When the samples first saw each time of `lista` in column `col` (2: position, 3: burnt, 4: alarm,
# 5: moved, 6: history),
# into vistos[time]. The rows of one vehicle come in its positions' order, so its newest reaching a
# time means that time's row is there.
function primeiros(lista, col, vistos,   d, nd, i, k) {
  nd = split(lista, d, " ")
  k = 1
  for (i = 1; i <= nv && k <= nd; i++)
    while (k <= nd && V[i, col] + 0 >= d[k] + 0) { vistos[d[k]] = T[i]; k++ }
  return nd
}
function atrasos(lista, col, nome,   d, nd, i, n, v, vp, vq, maximo) {
  split("", vp); split("", vq); split("", v)
  nd = split(lista, d, " ")
  primeiros(lista, 2, vp)
  primeiros(lista, col, vq)
  n = 0
  for (i = 1; i <= nd; i++) {
    if (!(d[i] in vp) || !(d[i] in vq)) { faltam[nome]++; continue }
    v[++n] = vq[d[i]] - vp[d[i]]
    if (v[n] < 0) v[n] = 0
  }
  contagem[nome] = n
  if (n == 0) {
    printf "%s: no position of the test vehicle (of %d) seen in the samples\n", nome, nd
    return
  }
  ordenar(v, n)
  maximo = v[n]
  pior[nome] = maximo
  printf "%s: %d positions of the test vehicle, behind their stored rows p50 %.1f s, p95 %.1f s, max %.1f s%s\n",
    nome, n, percentil(v, n, 0.5), percentil(v, n, 0.95), maximo,
    (faltam[nome] ? sprintf(" (%d not seen)", faltam[nome]) : "")
}
$2 == "V" { nv++; T[nv] = $1; V[nv, 2] = $3; V[nv, 3] = $4; V[nv, 4] = $5; V[nv, 5] = $6; V[nv, 6] = $7 }
$2 == "B" { nb++; BT[nb] = $1; BN[nb] = $3 + 0 }
$2 == "F" { fim = $1 }
$2 == "L" { nl++; carga += $3; if ($3 > cargamax) cargamax = $3 }
$2 == "C" { nc++; tot = 0; for (i = 3; i <= NF; i++) tot += $i; ocioso = $6 + $7
  if (nc == 1) { tot0 = tot; ocioso0 = ocioso } else { tot1 = tot; ocioso1 = ocioso } }
END {
  if (nb == 0) { print "buffer: no sample"; print "check: fail (no samples)"; exit }
  if (fim == "") fim = BT[nb]
  maxb = 0; fimb = BN[1]
  for (i = 1; i <= nb; i++) {
    if (BT[i] > fim) break
    if (BN[i] > maxb) { maxb = BN[i]; tmax = BT[i] - BT[1] }
    fimb = BN[i]
  }
  # The buffer fills between the server's reads and empties at each: a sawtooth. Its peak in each
  # tenth of the road, and the least-squares slope of the peaks of the road's second half (rows
  # per second): a server that keeps pace has peaks that do not rise.
  w = (fim - BT[1]) / 10
  if (w <= 0) w = 1
  for (i = 1; i <= nb; i++) {
    if (BT[i] > fim) break
    k = int((BT[i] - BT[1]) / w)
    if (k > 9) k = 9
    if (!(k in pico) || BN[i] > pico[k]) pico[k] = BN[i]
  }
  picos = ""
  n = sx = sy = sxx = sxy = 0
  for (k = 0; k <= 9; k++) {
    if (!(k in pico)) continue
    picos = picos " " pico[k]
    if (k < 5) continue
    x = (k + 0.5) * w; y = pico[k]
    n++; sx += x; sy += y; sxx += x * x; sxy += x * y
  }
  inclinacao = (n > 1 && n * sxx - sx * sx > 0) ? (n * sxy - sx * sy) / (n * sxx - sx * sx) : 0
  printf "buffer rows: %d at the start, max %d (%.0f s in), %d when the road ended; peaks per %.0f s:%s; trend of the second half's peaks %+.1f rows/s (road %d positions/s)\n",
    BN[1], maxb, tmax, fimb, w, picos, inclinacao, taxa
  if (nl) printf "machine: load average (1 min) mean %.1f, max %.1f; CPU busy %.0f%% of all cores over the road\n",
    carga / nl, cargamax, (nc > 1 && tot1 > tot0) ? 100 * (1 - (ocioso1 - ocioso0) / (tot1 - tot0)) : 0
  atrasos(alarmes, 5, "moved")
  # and the history the burn reads (stored by the history store beside the position).
  atrasos(alarmes, 6, "history")
  atrasos(queimas, 3, "compliance")
  atrasos(alarmes, 4, "alarms")
  motivo = ""
  if (inclinacao > 0.01 * taxa) motivo = motivo sprintf(", the buffer grows %.1f rows/s", inclinacao)
  if (!contagem["compliance"]) motivo = motivo ", no compliance seen"
  else if (pior["compliance"] > limite) motivo = motivo sprintf(", compliance up to %.1f s behind", pior["compliance"])
  if (!contagem["alarms"]) motivo = motivo ", no alarm seen"
  else if (pior["alarms"] > limite) motivo = motivo sprintf(", alarms up to %.1f s behind", pior["alarms"])
  if (motivo == "") printf "check: pass (buffer bounded, compliance and alarms within %s s)\n", limite
  else printf "check: fail (%s)\n", substr(motivo, 3)
}
