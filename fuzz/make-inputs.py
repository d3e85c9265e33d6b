#!/usr/bin/env python3
"""Writes the seed corpus (from the project's own fixtures) and the minimal
inputs of earlier findings into fuzz/corpus/<target>/ and fuzz/regress/<target>/.
Run again after a fixture changes; the files are kept in the repository."""
import os
import struct

top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
fox = os.path.join(top, "tests", "fixtures", "foxpro")


def read(*p):
    with open(os.path.join(*p), "rb") as f:
        return f.read()


def put(kind, target, name, data):
    d = os.path.join(top, "fuzz", kind, target)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)


def pack(dbf, cdx=b"", memo=b""):
    return struct.pack("<I", len(dbf)) + dbf + struct.pack("<I", len(cdx)) + cdx + memo


def patch(data, off, value, fmt="<I"):
    b = bytearray(data)
    b[off:off + struct.calcsize(fmt)] = struct.pack(fmt, value)
    return bytes(b)


rooms_dbf, rooms_cdx = read(fox, "rooms.dbf"), read(fox, "rooms.cdx")
afox_dbf, afox_fpt = read(fox, "afox5.dbf"), read(fox, "afox5.FPT")

# Table: the FoxPro fixtures as they are, then each damage found so far.
put("corpus", "table", "rooms", pack(rooms_dbf, rooms_cdx))
put("corpus", "table", "afox5", pack(afox_dbf, b"", afox_fpt))
put("corpus", "table", "rooms-no-index", pack(rooms_dbf))
for off in range(1024, len(rooms_cdx), 512):
    attr = struct.unpack_from("<H", rooms_cdx, off)[0]
    if attr & 2:  # a leaf: its right link back to itself
        put("regress", "table", "leaf-self-%d" % off, pack(rooms_dbf, patch(rooms_cdx, off + 8, off)))
# Found by the fuzzer: ROOMNAME's leaf with another record mask names record 1
# again and again, and records past the count (cut to 2), before a link that
# leads off the file.
found_dbf = [(4, "02")]
found_cdx = [(164, "70"), (745, "ffff"), (1753, "02"), (2565, "05000000"), (2574, "95"), (2922, "80"), (3592, "2a"),
             (4185, "00" * 61), (6257, "26"), (6922, "fd"), (9111, "38")]


def patch_runs(data, runs):
    b = bytearray(data)
    for off, hexbytes in runs:
        v = bytes.fromhex(hexbytes)
        b[off:off + len(v)] = v
    return bytes(b)


put("regress", "table", "index-repeats-a-record", pack(patch_runs(rooms_dbf, found_dbf), patch_runs(rooms_cdx, found_cdx)))
put("regress", "table", "memo-next-free-ffffffff", pack(afox_dbf, b"", patch(afox_fpt, 0, 0xFFFFFFFF, ">I")))
block = struct.unpack_from(">H", afox_fpt, 6)[0] or 64
first = max(1, (512 + block - 1) // block)
put("regress", "table", "memo-length-2g", pack(afox_dbf, b"", patch(afox_fpt, first * block + 4, 0x80000000, ">I")))
put("regress", "table", "memo-length-2g-1", pack(afox_dbf, b"", patch(afox_fpt, first * block + 4, 0x7FFFFFFF, ">I")))
for name, off, value, fmt in [("record-length-0", 10, 0, "<H"), ("record-length-65535", 10, 65535, "<H"),
                              ("header-length-past-file", 8, 65535, "<H"), ("record-count-huge", 4, 0x7FFFFFFF, "<I")]:
    put("regress", "table", name, pack(patch(rooms_dbf, off, value, fmt), rooms_cdx))

# Settings files.
put("corpus", "ini", "aplik", b"\xef\xbb\xbf; settings\r\n[Config]\r\nSTYLE=Fusion\r\nPOSLEDNJI_KOJI=3\r\n"
    b"[Firma]\r\nAPI_KLJUC=\"abc\"\r\nNAZIV=Firma d.o.o. \xc5\xa0abac\r\n[IZXLS]\r\nBROJ=B3\r\n")
put("regress", "ini", "many-namesakes", b"[A]\nK=1\n" * 20000)

# Received documents.
put("corpus", "xml", "full-invoice", read(top, "tests", "einvoice", "data", "full_invoice.xml"))
put("corpus", "xml", "envelope", b"<?xml version=\"1.0\"?>\r\n<env:Envelope><env:DocumentHeader>"
    b"<env:SalesInvoiceId>9001</env:SalesInvoiceId></env:DocumentHeader><env:DocumentBody>"
    b"<cac:AccountingCustomerParty><cac:Party><cbc:RegistrationName>A &amp; B</cbc:RegistrationName>"
    b"</cac:Party></cac:AccountingCustomerParty><![CDATA[x < y]]></env:DocumentBody></env:Envelope>")
put("regress", "xml", "deep-namesakes", b"<cac:Party>" * 5000 + b"<cbc:ID>1</cbc:ID>" + b"</cac:Party>" * 5000)

# Server answers.
for name, text in [("status", b'{"InvoiceId": 9001, "Status": "Sent", "Comment": null}'),
                   ("ids", b'{"SalesInvoiceIds": [1, 2, 3]}'), ("list", b'[{"Status": "Seen"}, {"Status": 1}]'),
                   ("bare", b'"Sent"'), ("error", b'{"Message": "Ne valja", "ErrorCode": "X"}')]:
    put("corpus", "json", name, text)
put("regress", "json", "deep-lists", b"[" * 100000 + b"]" * 100000)

# Numbers and pictures: first line the picture, the rest the text.
for name, text in [("plain", b"999,999.99\n1.234,56"), ("european", b"@E 999.999,99\n-12,5"),
                   ("thousands", b"999,999,999\n1,234,567.89"), ("empty", b"\n")]:
    put("corpus", "numbers", name, text)
put("regress", "numbers", "decimals-22", b"9." + b"9" * 22 + b"\n1")
put("regress", "numbers", "decimals-31", b"9." + b"9" * 31 + b"\n1")
put("regress", "numbers", "digits-401", b"999\n" + b"7" * 401)
put("regress", "numbers", "decimals-14-tie-digits", b"99.99999999999999\n12.5")
put("regress", "numbers", "digits-330-infinite", b"@E 999,999,999,999.99\n" + b"9" * 330)

# Clipboard extraction: position texts of the fields in order, a line "--", the pasted text.
put("corpus", "clip", "invoice", (
    "R:1,K:11-R:1,K:17\nR:1,K:28-R:2,K:3\nR:5,K:240-R:5,K:243\nR:1,K:1-R:1,K:9\nR:1,K:3-R:1,K:5\n"
    "\n\n\nR:2,K:15-R:2,K:30\nR:2,K:60-R:2,K:70\n\nR:2,K:33-R:2,K:32\nR:2,K:37-R:2,K:45\n\n\n\n"
    "R:3,K:1-R:3,K:3\nR:3,K:7-R:3,K:18\n\n\nR:3,K:19-R:3,K:24\nR:3,K:27-R:3,K:34\n--\n"
    "Račun br. 15/2022   Datum: 10.12.2022\r\nKupčev naziv: Đorđević & <Sin>\tPIB: 101112131\r\n"
    "A-1   Olovka      2,000   1.234,50\r\nB-2   Gumica      0,00    12,00\r\n" +
    ("C-3   Papir A4    3       1,234.56" + " " * 205 + "KRAJ\r\n")).encode("utf-8"))
put("corpus", "clip", "odd-positions",
    "R:-1,K:3-R:1,K:4\nR:1,K:2.5-R:1,K:4\nR:1,K:1-R:1,K:99999999999\nR:0,K:0-R:0,K:0\nR:1,K:2,K:3-R:1,K:4\n"
    "R:9,K:1-R:9,K:1\nR:1,K:1-R:1,K:1\n--\n𝄞x\n\n  \n".encode("utf-8"))
put("corpus", "clip", "no-text", b"R:1,K:1-R:2,K:2\n")
