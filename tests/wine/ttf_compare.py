"""Compares what two builds of ttf_sizes (tests/wine/ttf_sizes.c) report for
the same texts: the real SDL_ttf's, natively, and ours, under wine. Not only
how wide each text is and how much ink it has, but where the ink lies.

Both libraries rasterise with FreeType of the same Debian source, and place
glyphs by whole-pixel metrics of the hinted outlines: sizes, surfaces and the
box around the ink are the same to the pixel, and are compared exactly. The
amount of coverage in each row and column is allowed a little slack
(SUM_SLACK): the two FreeTypes are built apart, Debian's binary package with
its options and our cross build of its source with ours, and a point release
may reach one before the other; either may shade an edge pixel a few levels
differently, though today's builds give the same bytes. A glyph one pixel
off moves whole strokes from one row or column to the next, far beyond the
slack.
"""

# A row's or column's coverage sum may differ by this share of the larger of
# the two sums, plus a quarter of one fully covered pixel.
SUM_SLACK = (0.02, 64)


class Rendering:
    """One render call's surface: its size and depth, and each pixel's
    coverage (the alpha of Blended, the palette index of Shaded)."""

    def __init__(self, header, rows):
        self.w, self.h, self.bpp = header[0], header[1], header[2]
        self.off_colour = header[3] if len(header) > 3 else 0
        self.rows = rows

    def ink_box(self):
        """(left, top, right, bottom) of the covered pixels, or None."""
        cols = [x for x in range(self.w) if any(r[x] for r in self.rows)]
        lines = [y for y, r in enumerate(self.rows) if any(r)]
        return (cols[0], lines[0], cols[-1], lines[-1]) if cols else None

    def row_sums(self):
        return [sum(r) for r in self.rows]

    def column_sums(self):
        return [sum(r[x] for r in self.rows) for x in range(self.w)]


def parse(output):
    """ttf_sizes' output: one dict per text, with 'text' (bytes), 'size'
    ((w, h) or None), 'blended' and 'shaded' (Rendering or None), 'palette'."""
    lines = output.replace("\r", "").split("\n")
    texts, i = [], 0
    while i < len(lines):
        word, _, rest = lines[i].partition(" ")
        i += 1
        if word == "text":
            texts.append({"text": bytes.fromhex(rest), "size": None, "blended": None, "shaded": None,
                          "palette": None})
        elif word == "size" and rest != "none":
            texts[-1]["size"] = tuple(map(int, rest.split()))
        elif word in ("blended", "shaded") and rest != "none":
            header = list(map(int, rest.split()))
            rows = []
            if header[2] in (8, 32):
                rows = [list(bytes.fromhex(l)) for l in lines[i:i + header[1]]]
                i += header[1]
            texts[-1][word] = Rendering(header, rows)
        elif word == "palette":
            texts[-1]["palette"] = rest
    return texts


def within_slack(real, ours):
    share, pixel = SUM_SLACK
    return abs(real - ours) <= share * max(real, ours) + pixel


def compare_rendering(name, real, ours):
    """What differs between two renderings of one text, as short phrases."""
    if real is None or ours is None:
        if real is ours:
            return []
        return ["%s: %s" % (name, "no surface, the real one made one" if ours is None else
                            "a surface, the real one made none")]
    if (real.w, real.h, real.bpp) != (ours.w, ours.h, ours.bpp):
        return ["%s: %dx%d at %d bits, real %dx%d at %d" % (name, ours.w, ours.h, ours.bpp, real.w, real.h,
                                                           real.bpp)]
    bad = []
    if ours.off_colour != real.off_colour:
        bad.append("%s: %d pixels not of the text's colour, real %d" % (name, ours.off_colour, real.off_colour))
    if ours.ink_box() != real.ink_box():
        bad.append("%s: ink in %s, real %s" % (name, ours.ink_box(), real.ink_box()))
    for what, r_sums, o_sums in (("row", real.row_sums(), ours.row_sums()),
                                 ("column", real.column_sums(), ours.column_sums())):
        off = [(n, r, o) for n, (r, o) in enumerate(zip(r_sums, o_sums)) if not within_slack(r, o)]
        if off:
            bad.append("%s: coverage of %s %s" % (name, what, ", ".join("%d %d (real %d)" % (n, o, r)
                                                                       for n, r, o in off[:4])))
    return bad


def largest_pixel_difference(real, ours):
    if real is None or ours is None or (real.w, real.h) != (ours.w, ours.h):
        return None
    return max([abs(a - b) for r, o in zip(real.rows, ours.rows) for a, b in zip(r, o)] or [0])


def compare(texts, real_output, ours_output):
    """Each text's report line, and the list of what differs ("" if nothing)."""
    real, ours = parse(real_output), parse(ours_output)
    report, bad = [], []
    if len(real) != len(texts) or len(ours) != len(texts):
        return report, ["%d texts measured by the real SDL_ttf and %d by ours, of %d" %
                        (len(real), len(ours), len(texts))]
    for text, r, o in zip(texts, real, ours):
        sent = text.encode("latin-1")
        problems = []
        if r["text"] != sent or o["text"] != sent:
            problems.append("arrived as %r (real) and %r (ours)" % (r["text"], o["text"]))
        if o["size"] != r["size"]:
            problems.append("TTF_SizeText %s, real %s" % (o["size"], r["size"]))
        for call in ("blended", "shaded"):
            problems += compare_rendering(call, r[call], o[call])
        if o["palette"] != r["palette"]:
            problems.append("shaded: another palette")
        report.append("%-24r size %-8s ink %-20s largest pixel difference %s / %s" % (
            text, "%sx%s" % r["size"] if r["size"] else "none",
            r["blended"].ink_box() if r["blended"] else "none",
            largest_pixel_difference(r["blended"], o["blended"]),
            largest_pixel_difference(r["shaded"], o["shaded"])))
        bad += ["%r: %s" % (text, p) for p in problems]
    return report, bad
