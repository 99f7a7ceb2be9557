#!/usr/bin/env python3
"""Writes core/string/locales.gen.inc: the locale tables of the translation server.

Sources:
- Debian's iso-codes (/usr/share/iso-codes/json): ISO 639 language codes and
  their English names, ISO 3166-1 country codes and names.
- Debian's unicode-cldr-core (/usr/share/unicode/cldr/common): the English
  names of ISO 15924 scripts, the scripts in which each language is written
  (languageData) and each language's likely script (likelySubtags).
- Debian's locales (/usr/share/i18n/SUPPORTED): the languages that the C
  library has locales for.
- The fixed tables of the translation server (locale script defaults,
  variants, renamed codes, plural rules, numeral systems) and the rows that the
  server's description names exactly, written below.

Run from anywhere: python3 tools/locales/gen_locale_tables.py
It prints the size of each table.
"""

import json
import os
import re
import sys
import xml.etree.ElementTree as ET

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(ROOT, "core", "string", "locales.gen.inc")
ISO = "/usr/share/iso-codes/json"
CLDR = "/usr/share/unicode/cldr/common"
GLIBC_SUPPORTED = "/usr/share/i18n/SUPPORTED"

# Rows of the language table; "nan" has two rows, so there is one code less.
LANGUAGE_COUNT_2 = 184
LANGUAGE_COUNT_3 = 432
SCRIPT_COUNT = 191
COUNTRY_COUNT = 261

# Names that the server's description gives and the sources spell otherwise.
LANGUAGE_NAME_OVERRIDES = {
    "mi": "Māori",
}

# Codes that are not languages.
SPECIAL_LANGUAGES = {"mis", "mul", "und", "zxx"}

# Languages whose script lists are given exactly.
LANGUAGE_SCRIPT_OVERRIDES = {
    "en": "Latn Dsrt Shaw",
    "ja": "Jpan Hani Hira Kana",
    "ko": "Kore Hang Hani",
    "sr": "Cyrl Latn",
    "zh": "Hans Hant Hani Bopo Latn Phag",
    "pa": "Guru Arab",
    "az": "Latn Arab Cyrl",
    "hi": "Deva Latn Mahj",
    "ru": "Cyrl",
}

# Languages that CLDR has no script data for and that are not written in the
# Latin script alone (the others without data are).
LANGUAGE_SCRIPTS_WITHOUT_DATA = {
    "bh": "Deva",
    "chg": "Arab",
    "cmn": "Hans Hant",
    "cwd": "Cans",
    "elx": "Xsux",
    "ike": "Cans",
    "mhr": "Cyrl",
    "ojb": "Latn Cans",
    "ojc": "Latn Cans",
    "ojg": "Latn Cans",
    "ojw": "Latn Cans",
    "the": "Deva",
}

# Min Nan Chinese has two rows: Han characters, and the romanisation that the
# C library's "@latin" locale uses.
NAN_SECOND_ROW_SCRIPTS = "Latn"

# A language written without a script of its own.
LANGUAGES_WITHOUT_SCRIPTS = {"ase"}

# Order exceptions: the code is placed right before the other one.
LANGUAGE_ORDER_EXCEPTIONS = [("ain", "agr")]

# Script codes left out: the combined codes for Japanese and Korean text, and
# the union code of the two kana scripts.
EXCLUDED_SCRIPTS = {"Jpan", "Kore", "Hrkt"}

SCRIPT_NAME_OVERRIDES = {}

# Reserved, grouping and user-assigned country codes and their names.
EXTRA_COUNTRIES = {
    "AC": "Ascension Island",
    "CP": "Clipperton Island",
    "CQ": "Island of Sark",
    "DG": "Diego Garcia",
    "EA": "Ceuta and Melilla",
    "EU": "European Union",
    "EZ": "Eurozone",
    "IC": "Canary Islands",
    "QO": "Outlying Oceania",
    "TA": "Tristan da Cunha",
    "UN": "United Nations",
    "XK": "Kosovo",
}

COUNTRY_NAME_OVERRIDES = {
    "US": "United States of America",
}

# Country order exceptions: the code is placed right before the other one.
COUNTRY_ORDER_EXCEPTIONS = [("CR", "CQ")]

# name, script, default country, supported countries
LOCALE_SCRIPT_INFO = [
    ("az", "Latn", "", "AZ"),
    ("az", "Arab", "", "IR"),
    ("bs", "Latn", "", "BA"),
    ("ff", "Latn", "", "BF,CM,GH,GM,GN,GW,LR,MR,NE,NG,SL,SN"),
    ("pa", "Arab", "PK", "PK"),
    ("pa", "Guru", "IN", "IN"),
    ("sd", "Arab", "PK", "PK"),
    ("sd", "Deva", "IN", "IN"),
    ("shi", "Tfng", "", "MA"),
    ("sr", "Cyrl", "", "BA,RS,XK"),
    ("sr", "Latn", "", "ME"),
    ("uz", "Latn", "", "UZ"),
    ("uz", "Arab", "AF", "AF"),
    ("vai", "Vaii", "", "LR"),
    ("yue", "Hans", "CN", "CN"),
    ("yue", "Hant", "HK", "HK"),
    ("zh", "Hans", "CN", "CN,SG"),
    ("zh", "Hant", "TW", "HK,MO,TW"),
]

VARIANTS = [("valencia", "ca"), ("iqtelif", "tt"), ("saaho", "aa"), ("tradnl", "es")]
LOCALE_RENAMES = [("in", "id"), ("iw", "he"), ("no", "nb"), ("C", "en")]
COUNTRY_RENAMES = [("BU", "MM"), ("KV", "XK"), ("TP", "TL"), ("UK", "GB")]

PLURAL_RULES = [
    ("bm bo dz hnj id ig ii in ja jbo jv jw kde kea km ko lkt lo ms my nqo osa root sah ses sg su th to tpi vi wo yo yue zh", "nplurals=1; plural=0;"),
    ("af an asa ast az bal bem bez bg brx ca ce cgg chr ckb da de dv ee el en eo es et eu fi fo fur fy gl gsw ha haw he hu ia io it jgo ji jmc ka kaj kcg kk kkj kl ks ksb ku ky lb lg lij mas mgo ml mn mr nah nb nd ne nl nn nnh no nr ny nyn om or os pap ps pt rm rof rwk saq sc sd sdh seh sn so sq ss ssy st sv sw syr ta te teo tig tk tn tr ts ug ur uz ve vo vun wae xh xog yi", "nplurals=2; plural=(n != 1);"),
    ("ak bho csw ff fr guw hy kab ln mg nso pa pt_BR si ti wa", "nplurals=2; plural=(n > 1);"),
    ("is mk", "nplurals=2; plural=(n%10==1 && n%100!=11);"),
    ("tzm", "nplurals=2; plural=(n<=1 || (n>=11 && n<=99));"),
    ("am as bn doi fa gu hi kn pcm zu", "nplurals=2; plural=(n==0 || n==1);"),
    ("ceb fil tl", "nplurals=2; plural=(n==1 || n==2 || n==3 || (n%10!=4 && n%10!=6 && n%10!=9));"),
    ("prg", "nplurals=3; plural=(n%10==0 || (n%100>=11 && n%100<=19) ? 0 : n%10==1 && n%100!=11 ? 1 : 2);"),
    ("lv", "nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n != 0 ? 1 : 2);"),
    ("lt", "nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && (n%100<10 || n%100>=20) ? 1 : 2);"),
    ("be hr ru sr uk", "nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);"),
    ("bs sh", "nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<12 || n%100>14) ? 1 : 2);"),
    ("lag", "nplurals=3; plural=(n==0 ? 0 : (n==0 || n==1) && n!=0 ? 1 : 2);"),
    ("blo ksh", "nplurals=3; plural=(n==0 ? 0 : n==1 ? 1 : 2);"),
    ("shi", "nplurals=3; plural=(n==0 || n==1 ? 0 : n>=2 && n<=10 ? 1 : 2);"),
    ("pl", "nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);"),
    ("mo", "nplurals=3; plural=(n==1 ? 0 : n==0 || (n!=1 && n%100>=1 && n%100<=19) ? 1 : 2);"),
    ("iu iw naq sat se sma smi smj smn sms", "nplurals=3; plural=(n==1 ? 0 : n==2 ? 1 : 2);"),
    ("cs sk", "nplurals=3; plural=(n==1) ? 0 : (n>=2 && n<=4) ? 1 : 2;"),
    ("ro", "nplurals=3; plural=n==1 ? 0 : (n==0 || (n%100 > 0 && n%100 < 20)) ? 1 : 2;"),
    ("ga", "nplurals=3; plural=n==1 ? 0 : n==2 ? 1 : 2;"),
    ("sl", "nplurals=4; plural=(n%100==1 ? 0 : n%100==2 ? 1 : n%100==3 || n%100==4 ? 2 : 3);"),
    ("dsb hsb", "nplurals=4; plural=(n%100==1 ? 0 : n%100==2 ? 1 : n%100>=3 && n%100<=4 ? 2 : 3);"),
    ("gv", "nplurals=4; plural=(n%10==1 ? 0 : n%10==2 ? 1 : n%100==0 || n%100==20 || n%100==40 || n%100==60 || n%100==80 ? 2 : 3);"),
    ("gd", "nplurals=4; plural=(n==1 || n==11 ? 0 : n==2 || n==12 ? 1 : (n>=3 && n<=10) || (n>=13 && n<=19) ? 2 : 3);"),
    ("br", "nplurals=5; plural=(n%10==1 && n%100!=11 && n%100!=71 && n%100!=91 ? 0 : n%10==2 && n%100!=12 && n%100!=72 && n%100!=92 ? 1 : ((n%10>=3 && n%10<=4) || n%10==9) && (n%100<10 || n%100>19) && (n%100<70 || n%100>79) && (n%100<90 || n%100>99) ? 2 : n!=0 && n%1000000==0 ? 3 : 4);"),
    ("mt", "nplurals=5; plural=(n==1 ? 0 : n==2 ? 1 : n==0 || (n%100>=3 && n%100<=10) ? 2 : n%100>=11 && n%100<=19 ? 3 : 4);"),
    ("kw", "nplurals=6; plural=(n==0 ? 0 : n==1 ? 1 : n%100==2 || n%100==22 || n%100==42 || n%100==62 || n%100==82 || (n%1000==0 && ((n%100000>=1000 && n%100000<=20000) || n%100000==40000 || n%100000==60000 || n%100000==80000)) || (n!=0 && n%1000000==100000) ? 2 : n%100==3 || n%100==23 || n%100==43 || n%100==63 || n%100==83 ? 3 : n!=1 && (n%100==1 || n%100==21 || n%100==41 || n%100==61 || n%100==81) ? 4 : 5);"),
    ("ar ars", "nplurals=6; plural=(n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : n%100>=11 && n%100<=99 ? 4 : 5);"),
    ("cy", "nplurals=6; plural=(n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n==3 ? 3 : n==6 ? 4 : 5);"),
]

# locales, first digit, decimal separator, percent sign, exponent (lower), exponent (upper)
NUM_SYSTEMS = [
    ("ar ar_AE ar_BH ar_DJ ar_EG ar_ER ar_IL ar_IQ ar_JO ar_KM ar_KW ar_LB ar_MR ar_OM ar_PS ar_QA ar_SA ar_SD ar_SO ar_SS ar_SY ar_TD ar_YE ckb ckb_IQ ckb_IR sd sd_PK sd_Arab sd_Arab_PK",
     0x0660, [0x066B], [0x066A], [0x0627, 0x0633], [0x0627, 0x0633]),
    ("fa fa_AF fa_IR ks ks_IN ks_Arab ks_Arab_IN lrc lrc_IQ lrc_IR mzn mzn_IR pa_PK pa_Arab pa_Arab_PK ps ps_AF ps_PK ur_IN uz_AF uz_Arab uz_Arab_AF",
     0x06F0, [0x066B], [0x066A], [0x0627, 0x0633], [0x0627, 0x0633]),
    ("as as_IN bn bn_BD bn_IN mni mni_IN mni_Beng mni_Beng_IN", 0x09E6, [0x2E], [0x25], [0x65], [0x45]),
    ("mr mr_IN ne ne_IN ne_NP sa sa_IN", 0x0966, [0x2E], [0x25], [0x65], [0x45]),
    ("dz dz_BT", 0x0F20, [0x2E], [0x25], [0x65], [0x45]),
    ("sat sat_IN sat_Olck sat_Olck_IN", 0x1C50, [0x2E], [0x25], [0x65], [0x45]),
    ("my my_MM", 0x1040, [0x2E], [0x25], [0x65], [0x45]),
    ("ccp ccp_BD ccp_IN", 0x11136, [0x2E], [0x25], [0x65], [0x45]),
    ("ff ff_Adlm_BF ff_Adlm_CM ff_Adlm_GH ff_Adlm_GM ff_Adlm_GN ff_Adlm_GW ff_Adlm_LR ff_Adlm_MR ff_Adlm_NE ff_Adlm_NG ff_Adlm_SL ff_Adlm_SN",
     0x1E950, [0x2E], [0x25], [0x1E909], [0x1E909]),
]


def fail(message):
    sys.exit("gen_locale_tables: " + message)


def load_json(name, key):
    with open(os.path.join(ISO, name), encoding="utf-8") as f:
        return json.load(f)[key]


def trim_name(name):
    # "Nepali (macrolanguage)" -> "Nepali"; "Catalan; Valencian" -> "Catalan".
    name = name.split(";")[0]
    return re.sub(r"\s*\(.*\)$", "", name).strip()


def cldr_english():
    root = ET.parse(os.path.join(CLDR, "main", "en.xml")).getroot()
    languages = {}
    for e in root.iter("language"):
        if e.get("alt") is None:
            languages[e.get("type")] = e.text
    scripts = {}
    for e in root.iter("script"):
        alt = e.get("alt")
        code = e.get("type")
        if alt == "stand-alone" or (alt is None and code not in scripts):
            scripts[code] = e.text
    return languages, scripts


def cldr_language_scripts():
    root = ET.parse(os.path.join(CLDR, "supplemental", "supplementalData.xml")).getroot()
    primary = {}
    secondary = {}
    for e in root.iter("language"):
        code = e.get("type")
        scripts = e.get("scripts")
        if not scripts or "_" in code:
            continue
        target = secondary if e.get("alt") == "secondary" else primary
        target.setdefault(code, []).extend(scripts.split())
    likely = {}
    root = ET.parse(os.path.join(CLDR, "supplemental", "likelySubtags.xml")).getroot()
    for e in root.iter("likelySubtag"):
        source = e.get("from")
        if "_" in source:
            continue
        parts = e.get("to").split("_")
        if len(parts) >= 2 and len(parts[1]) == 4:
            likely[source] = parts[1]
    return primary, secondary, likely


def glibc_languages():
    languages = set()
    with open(GLIBC_SUPPORTED, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if line:
                languages.add(re.split(r"[_.@ ]", line)[0])
    return languages


def build_languages():
    iso2 = load_json("iso_639-2.json", "639-2")
    iso3 = {e["alpha_3"]: e for e in load_json("iso_639-3.json", "639-3")}
    by_alpha2 = {e["alpha_2"]: e for e in iso3.values() if "alpha_2" in e}
    cldr_names, _ = cldr_english()
    glibc = glibc_languages()

    names = {}
    for e in iso2:
        if "alpha_2" in e:
            code = e["alpha_2"]
            names[code] = trim_name(by_alpha2[code]["name"] if code in by_alpha2 else e["name"])
    if len(names) != LANGUAGE_COUNT_2:
        fail("expected %d two-letter codes, found %d" % (LANGUAGE_COUNT_2, len(names)))

    # Three-letter codes: those with an English name in CLDR or a C library
    # locale, living languages first, then the others (those that the plural
    # rules name before the rest), in code order, up to the table's size.
    required = set()
    for codes, _ in PLURAL_RULES:
        required.update(c for c in codes.split() if len(c) == 3)
    for codes, *_ in NUM_SYSTEMS:
        required.update(c.split("_")[0] for c in codes.split() if len(c.split("_")[0]) == 3)
    required.update(row[0] for row in LOCALE_SCRIPT_INFO if len(row[0]) == 3)
    required.update({"ain", "agr", "ars", "ase", "fil", "nan", "yue", "zza"})
    required = {c for c in required if c in iso3}

    candidates = {c for c in (set(cldr_names) | glibc) if len(c) == 3 and c in iso3 and c not in SPECIAL_LANGUAGES}
    candidates |= required
    living = sorted(c for c in candidates if iso3[c]["type"] == "L")
    others = sorted(c for c in candidates if iso3[c]["type"] != "L")
    others = [c for c in others if c in required] + [c for c in others if c not in required]
    chosen = living + others
    if len(chosen) < LANGUAGE_COUNT_3 - 1:
        fail("only %d three-letter candidates" % len(chosen))
    chosen = chosen[:LANGUAGE_COUNT_3 - 1]
    missing = required - set(chosen)
    if missing:
        fail("required codes left out: %s" % sorted(missing))
    for code in chosen:
        names[code] = trim_name(iso3[code]["name"])
    names.update(LANGUAGE_NAME_OVERRIDES)

    order = sorted(names)
    for code, before in LANGUAGE_ORDER_EXCEPTIONS:
        order.remove(code)
        order.insert(order.index(before), code)
    rows = []
    for code in order:
        rows.append((code, names[code]))
        if code == "nan":
            rows.append((code, names[code]))
    return rows


def build_language_scripts(language_rows):
    primary, secondary, likely = cldr_language_scripts()
    rows = []
    seen_nan = False
    for code, _ in language_rows:
        if code in LANGUAGES_WITHOUT_SCRIPTS:
            continue
        if code == "nan":
            if seen_nan:
                rows.append((code, NAN_SECOND_ROW_SCRIPTS))
                continue
            seen_nan = True
        if code in LANGUAGE_SCRIPT_OVERRIDES:
            rows.append((code, LANGUAGE_SCRIPT_OVERRIDES[code]))
            continue
        scripts = []
        first = likely.get(code)
        if first and first in primary.get(code, []):
            scripts.append(first)
        for s in primary.get(code, []) + secondary.get(code, []):
            if s not in scripts:
                scripts.append(s)
        if not scripts and first:
            scripts.append(first)
        if not scripts:
            scripts = LANGUAGE_SCRIPTS_WITHOUT_DATA.get(code, "Latn").split()
        rows.append((code, " ".join(scripts)))
    return rows


def build_scripts():
    _, cldr_names = cldr_english()
    codes = sorted(c for c in cldr_names if re.fullmatch(r"[A-Z][a-z]{3}", c) and c <= "Zanb" and not c.startswith("Q") and c not in EXCLUDED_SCRIPTS)
    if len(codes) != SCRIPT_COUNT:
        fail("expected %d scripts, found %d" % (SCRIPT_COUNT, len(codes)))
    return [(SCRIPT_NAME_OVERRIDES.get(c, cldr_names[c]), c) for c in codes]


def build_countries():
    names = {}
    for e in load_json("iso_3166-1.json", "3166-1"):
        names[e["alpha_2"]] = e.get("common_name", e["name"])
    names.update(EXTRA_COUNTRIES)
    names.update(COUNTRY_NAME_OVERRIDES)
    order = sorted(names)
    for code, before in COUNTRY_ORDER_EXCEPTIONS:
        order.remove(code)
        order.insert(order.index(before), code)
    if len(order) != COUNTRY_COUNT:
        fail("expected %d countries, found %d" % (COUNTRY_COUNT, len(order)))
    return [(c, names[c]) for c in order]


def c_string(text):
    out = '"'
    for ch in text:
        if ch in '"\\':
            out += "\\" + ch
        elif ord(ch) < 0x20:
            fail("control character in %r" % text)
        else:
            out += ch
    return out + '"'


def c_u32(code_points):
    return 'U"' + "".join("\\U%08X" % cp for cp in code_points) + '"'


def main():
    languages = build_languages()
    language_scripts = build_language_scripts(languages)
    scripts = build_scripts()
    countries = build_countries()

    lines = [
        "// Generated by tools/locales/gen_locale_tables.py from iso-codes, CLDR and",
        "// the server's fixed tables. Do not edit; run the script instead.",
        "// Text is UTF-8. Included by core/string/translation_server.cpp only.",
        "",
    ]

    def pairs(name, rows, comment):
        lines.append("// " + comment)
        lines.append("const char *const %s[][2] = {" % name)
        for a, b in rows:
            lines.append("\t{ %s, %s }," % (c_string(a), c_string(b)))
        lines.append("};")
        lines.append("")

    pairs("language_list", languages, "Language code, English name.")
    pairs("language_script_list", language_scripts, "Language code, the scripts it is written in (the usual one first).")
    pairs("script_list", scripts, "English name, ISO 15924 code.")
    pairs("country_name_list", countries, "Country code, English name.")

    lines.append("// Language, script, default country, supported countries (comma-separated).")
    lines.append("const LocaleScriptRow locale_script_list[] = {")
    for row in LOCALE_SCRIPT_INFO:
        lines.append("\t{ %s }," % ", ".join(c_string(x) for x in row))
    lines.append("};")
    lines.append("")
    pairs("variant_list", VARIANTS, "Variant code, the language it belongs to.")
    pairs("locale_rename_list", LOCALE_RENAMES, "Obsolete language code, replacement.")
    pairs("country_rename_list", COUNTRY_RENAMES, "Obsolete country code, replacement.")
    pairs("plural_rules_list", PLURAL_RULES, "Codes separated by spaces, their gettext plural-forms rule.")

    lines.append("// Locales separated by spaces, digits 0-9 and the decimal separator, percent")
    lines.append("// sign, exponent texts for \"e\" and \"E\".")
    lines.append("const NumSystemRow num_system_list[] = {")
    for locales, zero, sep, percent, exp_l, exp_u in NUM_SYSTEMS:
        digits = [zero + i for i in range(10)] + sep
        lines.append("\t{ %s, %s, %s, %s, %s }," % (c_string(locales), c_u32(digits), c_u32(percent), c_u32(exp_l), c_u32(exp_u)))
    lines.append("};")

    with open(OUT, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")

    print("languages: %d rows (%d two-letter, %d three-letter), %d codes" % (
        len(languages), sum(1 for c, _ in languages if len(c) == 2), sum(1 for c, _ in languages if len(c) == 3), len({c for c, _ in languages})))
    print("language scripts: %d rows" % len(language_scripts))
    print("scripts: %d rows" % len(scripts))
    print("countries: %d rows" % len(countries))
    print("plural rules: %d rows, numeral systems: %d rows" % (len(PLURAL_RULES), len(NUM_SYSTEMS)))


if __name__ == "__main__":
    main()
