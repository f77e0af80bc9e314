#!/usr/bin/env python3
"""Train the fixture models of orfcall from annotated genomes.

Reads <data>/<id>/genome.fna and <data>/<id>/ref.gff3 and writes

  ecoli_fixture.mod  an order-5 model of E. coli K-12 MG1655 with an RBS motif
  meta_fixture.mod   a GC-indexed model set (__GC30 ... __GC70) of order-2 models

Standard library only; the output is the same on every run.

Chain layout written here: a word x0..xk of k+1 nucleotides has the index
x0*4^k + ... + xk (A=0, C=1, G=2, T=3). Coding chains hold three values per
index (columns 1, 2, 3 = codon position 0, 1, 2 of the word's first nucleotide,
read 5'->3' on the gene's strand); every column, and the non-coding chain,
is a joint word distribution that sums to 1.

Usage: build_fixture_models.py --data ../shared/data --out models/
"""

import argparse
import math
import os
import sys
import time

NUC = "ACGT"
COMPLEMENT = str.maketrans("ACGTacgt", "TGCAtgca")
START_CODONS = ("ATG", "GTG", "TTG", "CTG")
STOP_CODONS = ("TAA", "TAG", "TGA")

# Length and class parameters shared by every fixture model.
MIN_GENE = 90            # MINC
MAX_NONCODING = 2000     # MAXN
MIN_MAX_CODING = 10000   # MAXC is the longest gene rounded up, at least this
CLASS1_PRIOR = 0.85      # CD1P
CLASS2_PRIOR = 0.15      # CD2P
ATYPICAL_SHARE = 0.15    # share of genes (by lowest class-1 log-odds) behind COD2
ATYPICAL_MIN_LEN = 300   # only genes at least this long are ranked for COD2
CTG_MIN_SHARE = 0.01     # CTG becomes a start only when this common

# RBS motif search.
RBS_WIDTH = 6
RBS_SPACERS = 16         # spacers 0..15 nucleotides between motif and start codon
RBS_SEED = "AGGAGG"
RBS_ROUNDS = 8
RBS_PSEUDO_SHARE = 0.05

ECOLI_ID = "ecoli_mg1655"
META_GENOMES = ("lkir_h1", "ctra_d", "mace_c2a", ECOLI_ID, "atum_lba4213", "bjap_usda110")
META_GC_RANGE = range(30, 71)


def log(msg):
    sys.stderr.write(msg + "\n")
    sys.stderr.flush()


def revcomp(s):
    return s.translate(COMPLEMENT)[::-1]


# ---------------------------------------------------------------- input


def read_fasta(path):
    """Record name (first word of the definition line) -> upper-case sequence."""
    records = {}
    name = None
    parts = []
    with open(path) as fh:
        for line in fh:
            if line.startswith(">"):
                if name is not None:
                    records[name] = "".join(parts).upper()
                words = line[1:].split()
                name = words[0] if words else ""
                parts = []
            else:
                parts.append(line.strip())
    if name is not None:
        records[name] = "".join(parts).upper()
    return records


class Cds:
    __slots__ = ("seqid", "start", "end", "strand", "partial", "seq")

    def __init__(self, seqid, start, end, strand, partial):
        self.seqid = seqid
        self.start = start      # 1-based, inclusive
        self.end = end
        self.strand = strand
        self.partial = partial
        self.seq = ""           # 5'->3' on the gene's strand


def read_cds(path, records):
    genes = []
    with open(path) as fh:
        for line in fh:
            if line.startswith("#") or not line.strip():
                continue
            f = line.rstrip("\n").split("\t")
            if len(f) < 9 or f[2] != "CDS" or f[0] not in records:
                continue
            start, end = int(f[3]), int(f[4])
            partial = "partial=" in f[8]
            g = Cds(f[0], start, end, f[6], partial)
            s = records[f[0]][start - 1:end]
            g.seq = revcomp(s) if g.strand == "-" else s
            genes.append(g)
    genes.sort(key=lambda g: (g.seqid, g.start, g.end, g.strand))
    return genes


def is_complete(g):
    """A whole gene: not partial, whole codons, a stop at the end and none inside."""
    s = g.seq
    if g.partial or len(s) % 3 or len(s) < 6 or s[-3:] not in STOP_CODONS:
        return False
    if any(c not in NUC for c in s):
        return False
    return not any(s[i:i + 3] in STOP_CODONS for i in range(0, len(s) - 3, 3))


def gc_percent(records):
    gc = at = 0
    for s in records.values():
        g = s.count("G") + s.count("C")
        gc += g
        at += s.count("A") + s.count("T")
    return 100.0 * gc / max(1, gc + at)


def intergenic_regions(records, genes):
    """Stretches covered by no annotated CDS (either strand), per record, in order."""
    by_seq = {}
    for g in genes:
        by_seq.setdefault(g.seqid, []).append((g.start, g.end))
    regions = []
    for seqid in sorted(records):
        seq = records[seqid]
        covered = sorted(by_seq.get(seqid, []))
        pos = 1                          # first 1-based position not yet covered
        for a, b in covered:
            if a > pos:
                regions.append((seqid, pos, a - 1))
            pos = max(pos, b + 1)
        if pos <= len(seq):
            regions.append((seqid, pos, len(seq)))
    return regions


def inner_gaps(records, genes):
    """Gaps between neighbouring covered stretches (record ends excluded)."""
    gaps = []
    for seqid, a, b in intergenic_regions(records, genes):
        if a > 1 and b < len(records[seqid]):
            gaps.append(b - a + 1)
    return gaps


# ---------------------------------------------------------------- chains


def word_table(width):
    """Every ACGT word of this width -> its index."""
    table = {"": 0}
    for _ in range(width):
        table = {w + n: i * 4 + d for w, i in table.items() for d, n in enumerate(NUC)}
    return table


def count_words(seqs, width, frame=None):
    """Counts of words of `width` by index. frame=None counts every position;
    frame=f counts only the words that begin at positions f, f+3, f+6 ..."""
    index = word_table(width)
    counts = [0] * (4 ** width)
    step = 1 if frame is None else 3
    first = 0 if frame is None else frame
    for s in seqs:
        local = {}
        for i in range(first, len(s) - width + 1, step):
            w = s[i:i + width]
            local[w] = local.get(w, 0) + 1
        for w, n in local.items():
            j = index.get(w)
            if j is not None:
                counts[j] += n
    return counts


def to_distribution(counts, pseudo):
    """counts + pseudo (a number, or a list of per-word pseudocounts) -> sums to 1."""
    if isinstance(pseudo, list):
        vals = [c + p for c, p in zip(counts, pseudo)]
    else:
        vals = [c + pseudo for c in counts]
    total = sum(vals)
    return [v / total for v in vals]


def coding_regions(genes):
    """The nucleotides between the start codon and the stop codon of each gene."""
    return [g.seq[3:-3] for g in genes]


def coding_chain(regions, width, pseudo):
    """Three joint word distributions, one per codon position of the first nucleotide."""
    cols = []
    for f in range(3):
        counts = count_words(regions, width, frame=f)
        p = pseudo[f] if isinstance(pseudo, tuple) else pseudo
        cols.append(to_distribution(counts, p))
    return cols


def conditional_first(joint, width):
    """ln P(first nucleotide | the following width-1), by word index."""
    stride = 4 ** (width - 1)
    out = [0.0] * len(joint)
    for rest in range(stride):
        idx = [a * stride + rest for a in range(4)]
        s = sum(joint[i] for i in idx)
        for i in idx:
            out[i] = math.log(joint[i] / s)
    return out


def log_odds_tables(cod, nonc, width):
    """Per codon position: word -> ln P_cod(first | rest) - ln P_nonc(first | rest)."""
    nc = conditional_first(nonc, width)
    words = word_table(width)
    tables = []
    for col in cod:
        cc = conditional_first(col, width)
        tables.append({w: cc[i] - nc[i] for w, i in words.items()})
    return tables


def region_log_odds(region, tables, width):
    total = 0.0
    for i in range(len(region) - width + 1):
        total += tables[i % 3].get(region[i:i + width], 0.0)
    return total


# ---------------------------------------------------------------- RBS


def upstream_sites(records, genes, span):
    """The `span` nucleotides right before each gene's start codon, on its strand."""
    out = []
    for g in genes:
        seq = records[g.seqid]
        if g.strand == "+":
            a = g.start - 1 - span
            if a < 0:
                continue
            s = seq[a:g.start - 1]
        else:
            if g.end + span > len(seq):
                continue
            s = revcomp(seq[g.end:g.end + span])
        if len(s) == span and all(c in NUC for c in s):
            out.append(s)
    return out


def train_rbs(upstreams, bg, ndec, log_lines):
    """Hard EM of a motif of RBS_WIDTH positions and its spacer distribution.

    Returns (pwm, spacer): pwm[p][x] for motif position p read 5'->3', spacer[s]
    for s nucleotides between the motif's 3' end and the start codon. A site is
    scored as the scorer does: motif * D[s] against background * exp(-(W+s)/NDEC).
    """
    W, L = RBS_WIDTH, RBS_SPACERS
    span = W + L - 1
    pwm = [[0.7 if n == RBS_SEED[p] else 0.1 for n in NUC] for p in range(W)]
    spacer = [1.0 / L] * L
    lbg = [math.log(b) for b in bg]
    assigned_before = None
    for rnd in range(RBS_ROUNDS):
        lpwm = [[math.log(v) for v in row] for row in pwm]
        lsp = [math.log(v) + (W + s) / ndec for s, v in enumerate(spacer)]
        sites = []
        for u in upstreams:
            best, best_s = 0.0, -1
            for s in range(L - 1, -1, -1):
                k = span - W - s
                sc = lsp[s]
                for p in range(W):
                    x = NUC.index(u[k + p])
                    sc += lpwm[p][x] - lbg[x]
                if sc > best:
                    best, best_s = sc, s
            sites.append(best_s)
        # Pseudocounts worth 5% of the sites keep every letter and spacer
        # possible: hard assignments alone drive unseen letters towards 0.
        nsites = max(20, sum(s >= 0 for s in sites))
        pos_counts = [[RBS_PSEUDO_SHARE * nsites * b for b in bg] for _ in range(W)]
        sp_counts = [RBS_PSEUDO_SHARE * nsites / L] * L
        found = 0
        for u, s in zip(upstreams, sites):
            if s < 0:
                continue
            found += 1
            sp_counts[s] += 1
            k = span - W - s
            for p in range(W):
                pos_counts[p][NUC.index(u[k + p])] += 1
        pwm = [[c / sum(row) for c in row] for row in pos_counts]
        spacer = [c / sum(sp_counts) for c in sp_counts]
        consensus = "".join(NUC[max(range(4), key=lambda x: row[x])] for row in pwm)
        log_lines.append("  RBS round %d: %d of %d upstream regions with a site, consensus %s"
                         % (rnd + 1, found, len(upstreams), consensus))
        if sites == assigned_before:
            break
        assigned_before = sites
    return pwm, spacer


# ---------------------------------------------------------------- model


class Genome:
    def __init__(self, data_dir, gid):
        self.gid = gid
        base = os.path.join(data_dir, gid)
        for f in ("genome.fna", "ref.gff3"):
            if not os.path.isfile(os.path.join(base, f)):
                raise SystemExit("missing %s" % os.path.join(base, f))
        self.records = read_fasta(os.path.join(base, "genome.fna"))
        self.genes = read_cds(os.path.join(base, "ref.gff3"), self.records)
        self.complete = [g for g in self.genes if is_complete(g)]
        self.gc = gc_percent(self.records)


def train_model(genome, order, name, rbs, log_lines):
    """All values of one model as an ordered list of (key, values)."""
    width = order + 1
    nwords = 4 ** width
    genes = genome.complete
    regions = coding_regions(genes)
    log_lines.append("%s, order %d: %d CDS, %d complete, GC %.1f%%"
                     % (genome.gid, order, len(genome.genes), len(genes), genome.gc))

    # Non-coding chain: the stretches between annotated genes, both strands.
    inter = []
    for seqid, a, b in intergenic_regions(genome.records, genome.genes):
        s = genome.records[seqid][a - 1:b]
        inter.append(s)
        inter.append(revcomp(s))
    nonc = to_distribution(count_words(inter, width), 1.0)

    # Coding chain 1: every complete gene.
    cod1 = coding_chain(regions, width, 1.0)

    # Coding chain 2: the genes that look least like class 1 (often acquired
    # genes with their own composition), smoothed towards class 1.
    tables = log_odds_tables(cod1, nonc, width)
    ranked = []
    for i, r in enumerate(regions):
        if len(r) + 6 >= ATYPICAL_MIN_LEN:
            ranked.append((region_log_odds(r, tables, width) / len(r), i))
    ranked.sort()
    atypical = [regions[i] for _, i in ranked[:max(1, int(len(ranked) * ATYPICAL_SHARE))]]
    prior_weight = 4.0 * nwords
    cod2 = coding_chain(atypical, width,
                        tuple([prior_weight * v for v in cod1[f]] for f in range(3)))
    log_lines.append("  class 2 from %d of %d genes >= %d nt (per-nt log-odds up to %.4f)"
                     % (len(atypical), len(ranked), ATYPICAL_MIN_LEN,
                        ranked[len(atypical) - 1][0]))
    discrimination_report(regions, cod1, cod2, nonc, width, log_lines)

    # Start and stop codons.
    starts = {c: 0 for c in START_CODONS}
    stops = {c: 0 for c in STOP_CODONS}
    for g in genes:
        if g.seq[:3] in starts:
            starts[g.seq[:3]] += 1
        stops[g.seq[-3:]] += 1
    if starts["CTG"] < CTG_MIN_SHARE * sum(starts.values()):
        starts["CTG"] = 0
    nstart = sum(starts.values())
    nstop = sum(stops.values())

    # Lengths: gamma of shape 3 by moments (mean = 3 * scale); geometric gaps.
    lengths = [len(g.seq) for g in genes]
    mean_len = sum(lengths) / len(lengths)
    max_len = max(MIN_MAX_CODING, -(-max(lengths) // 1000) * 1000)
    gaps = [n for n in inner_gaps(genome.records, genome.genes) if n <= MAX_NONCODING]
    mean_gap = sum(gaps) / len(gaps)
    # The decoder's gap table is (1 - q) q^(n-1), mean 1 / (1 - q), q = exp(-1/NDEC).
    ndec = -1.0 / math.log(1.0 - 1.0 / mean_gap)
    # Share of neighbouring genes that touch or overlap.
    ordered = sorted(genome.genes, key=lambda g: (g.seqid, g.start, g.end))
    pairs = close = 0
    for a, b in zip(ordered, ordered[1:]):
        if a.seqid == b.seqid:
            pairs += 1
            close += b.start <= a.end + 1
    cdcd = close / max(1, pairs)
    log_lines.append("  starts %s, stops %s, mean length %.1f, mean gap %.1f (%d gaps)"
                     % (starts, stops, mean_len, mean_gap, len(gaps)))

    items = [
        ("PHMM", ["1"]),
        ("NAME", [name]),
        ("ATG_", [fmt(starts["ATG"] / nstart)]),
        ("GTG_", [fmt(starts["GTG"] / nstart)]),
        ("TTG_", [fmt(starts["TTG"] / nstart)]),
        ("CTG_", [fmt(starts["CTG"] / nstart)]),
        ("TAA_", [fmt(stops["TAA"] / nstop)]),
        ("TAG_", [fmt(stops["TAG"] / nstop)]),
        ("TGA_", [fmt(stops["TGA"] / nstop)]),
        ("MINC", [str(MIN_GENE)]),
        ("MAXC", [str(max_len)]),
        ("MAXN", [str(MAX_NONCODING)]),
        ("CDEC", [fmt(mean_len / 3.0)]),
        ("NDEC", [fmt(ndec)]),
        ("CDCD", [fmt(cdcd)]),
        ("CD1P", [fmt(CLASS1_PRIOR)]),
        ("CD2P", [fmt(CLASS2_PRIOR)]),
        ("ORDM", [str(order)]),
        ("COD1", chain_lines(cod1)),
        ("COD2", chain_lines(cod2)),
        ("NONC", [" ".join(fmt(v) for v in nonc[j:j + 4]) for j in range(0, nwords, 4)]),
    ]
    if rbs is not None:
        pwm, spacer = rbs
        # Row 0 is the motif position next to the start codon (its 3' end).
        items += [
            ("RBSS", [str(RBS_WIDTH)]),
            ("RBSL", [str(RBS_SPACERS)]),
            ("RBSM", [" ".join(fmt(v) for v in pwm[RBS_WIDTH - 1 - r]) for r in range(RBS_WIDTH)]),
            ("RBSD", [" ".join(fmt(v) for v in spacer)]),
        ]
    return items, nonc


def discrimination_report(regions, cod1, cod2, nonc, width, log_lines):
    """Per-nucleotide log-odds of genes against the ORFs on their antisense strand,
    and how many genes class 2 claims under the priors."""
    t1 = log_odds_tables(cod1, nonc, width)
    t2 = log_odds_tables(cod2, nonc, width)
    l1, l2 = math.log(CLASS1_PRIOR), math.log(CLASS2_PRIOR)

    def best(r):
        s1 = l1 + region_log_odds(r, t1, width)
        s2 = l2 + region_log_odds(r, t2, width)
        return max(s1, s2) / len(r), s2 > s1

    long_regions = [r for r in regions if len(r) >= ATYPICAL_MIN_LEN]
    scored = [best(r) for r in long_regions]
    class2 = sum(c for _, c in scored)
    # Antisense ORFs: reverse complement of each gene, codon-aligned, cut at stops.
    shadows = []
    for r in long_regions:
        cur = []
        rc = revcomp(r)
        for i in range(0, len(rc) - 2, 3):
            c = rc[i:i + 3]
            if c in STOP_CODONS:
                if len(cur) * 3 >= ATYPICAL_MIN_LEN:
                    shadows.append("".join(cur))
                cur = []
            else:
                cur.append(c)
        if len(cur) * 3 >= ATYPICAL_MIN_LEN:
            shadows.append("".join(cur))
    shadow_scores = sorted(best(r)[0] for r in shadows)
    gene_scores = sorted(v for v, _ in scored)

    def median(v):
        return v[len(v) // 2] if v else float("nan")

    log_lines.append("  genes >= %d nt: %d, median log-odds %.4f/nt, class 2 wins %d; "
                     "antisense ORFs >= %d nt: %d, median %.4f/nt"
                     % (ATYPICAL_MIN_LEN, len(gene_scores), median(gene_scores), class2,
                        ATYPICAL_MIN_LEN, len(shadow_scores), median(shadow_scores)))


def fmt(v):
    return "%.6e" % v


def chain_lines(cols):
    return [" ".join(fmt(cols[f][m]) for f in range(3)) for m in range(len(cols[0]))]


def model_text(items):
    out = []
    for key, values in items:
        if len(values) == 1 and len(values[0]) < 40:
            out.append("%s %s\n" % (key, values[0]))
        else:
            out.append(key + "\n")
            out.extend(v + "\n" for v in values)
    return "".join(out)


# ---------------------------------------------------------------- self-check


VALUE_COUNTS = {"COD1": 3, "COD2": 3, "NONC": 1}


def check_model_text(text, label):
    """Re-read a written model: every key known, every chain complete, sums 1."""
    tok = text.split()
    i = 0
    order = None
    seen = set()
    rbs_width = -1
    rbs_gap = -1
    while i < len(tok):
        key = tok[i]
        i += 1
        if key in VALUE_COUNTS:
            n = 4 ** (order + 1)
            cols = VALUE_COUNTS[key]
            vals = [float(v) for v in tok[i:i + cols * n]]
            if len(vals) != cols * n:
                raise SystemExit("%s: %s is short" % (label, key))
            for f in range(cols):
                s = sum(vals[f::cols])
                if abs(s - 1.0) > 1e-4:
                    raise SystemExit("%s: %s column %d sums to %f" % (label, key, f + 1, s))
            i += cols * n
        elif key == "RBSM":
            i += 4 * rbs_width
        elif key == "RBSD":
            i += rbs_gap
        elif key in ("PHMM", "NAME", "ATG_", "GTG_", "TTG_", "CTG_", "TAA_", "TAG_", "TGA_",
                     "MINC", "MAXC", "MAXN", "NDEC", "CDEC", "CDCD", "CD1P", "CD2P",
                     "ORDM", "RBSS", "RBSL"):
            if key == "ORDM":
                order = int(tok[i])
            elif key == "RBSS":
                rbs_width = int(tok[i])
            elif key == "RBSL":
                rbs_gap = int(tok[i])
            i += 1
        else:
            raise SystemExit("%s: unexpected token %s" % (label, key))
        seen.add(key)
    missing = {"NAME", "ORDM", "COD1", "COD2", "NONC", "MINC", "MAXC", "MAXN"} - seen
    if missing:
        raise SystemExit("%s: missing %s" % (label, sorted(missing)))
    if "__" in text or "#" in text:
        raise SystemExit("%s: text holds a parameter-file marker" % label)


# ---------------------------------------------------------------- main


def write_file(path, text):
    with open(path, "w", newline="\n") as fh:
        fh.write(text)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--data", required=True, help="folder of <id>/genome.fna and <id>/ref.gff3")
    ap.add_argument("--out", required=True, help="folder the model files are written to")
    ap.add_argument("--only", choices=("ecoli", "meta"), help="build one of the two files")
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    t0 = time.time()
    lines = []

    ecoli = Genome(args.data, ECOLI_ID)
    # The E. coli RBS motif, learned against the order-0 background of its
    # intergenic DNA, serves both files.
    inter = []
    for seqid, a, b in intergenic_regions(ecoli.records, ecoli.genes):
        s = ecoli.records[seqid][a - 1:b]
        inter += [s, revcomp(s)]
    bg = to_distribution(count_words(inter, 1), 1.0)
    gaps = [n for n in inner_gaps(ecoli.records, ecoli.genes) if n <= MAX_NONCODING]
    mean_gap = sum(gaps) / len(gaps)
    ndec = -1.0 / math.log(1.0 - 1.0 / mean_gap)
    ups = upstream_sites(ecoli.records, ecoli.complete, RBS_WIDTH + RBS_SPACERS - 1)
    lines.append("%s RBS: %d upstream regions" % (ECOLI_ID, len(ups)))
    rbs = train_rbs(ups, bg, ndec, lines)
    log("\n".join(lines))
    lines = []

    if args.only in (None, "ecoli"):
        items, _ = train_model(ecoli, 5, "ecoli_mg1655_fixture_o5", rbs, lines)
        text = model_text(items)
        check_model_text(text, "ecoli_fixture.mod")
        write_file(os.path.join(args.out, "ecoli_fixture.mod"), text)
        log("\n".join(lines))
        lines = []

    if args.only in (None, "meta"):
        genomes = [ecoli if gid == ECOLI_ID else Genome(args.data, gid) for gid in META_GENOMES]
        texts = {}
        for g in genomes:
            items, _ = train_model(g, 2, "GCNN", rbs, lines)
            texts[g.gid] = items
            log("\n".join(lines))
            lines = []
        blocks = []
        for gc in META_GC_RANGE:
            # Nearest genome by GC; a tie goes to the genome listed first.
            g = min(genomes, key=lambda x: abs(x.gc - gc))
            items = [(k, ["GC%d_fixture_%s" % (gc, g.gid)] if k == "NAME" else v)
                     for k, v in texts[g.gid]]
            text = model_text(items)
            check_model_text(text, "meta_fixture.mod __GC%d" % gc)
            blocks.append("__GC%d\n%s" % (gc, text))
            lines.append("  __GC%d <- %s (GC %.1f%%)" % (gc, g.gid, g.gc))
        write_file(os.path.join(args.out, "meta_fixture.mod"), "\n".join(blocks))
        log("\n".join(lines))

    log("done in %.1f s" % (time.time() - t0))


if __name__ == "__main__":
    main()
