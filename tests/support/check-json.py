#!/usr/bin/python3
# Checks JSON documents against a JSON Schema with Debian's python3-jsonschema. Reads the documents
# from standard input, one after another (one object, or one per line), and prints one line for
# each: "valid", or "invalid: " and the first error. Exit status 0 when every document is valid,
# 1 otherwise, 2 when the input or the schema cannot be read.
import json
import sys

import jsonschema

if len(sys.argv) != 2:
    sys.exit("usage: check-json.py SCHEMA < DOCUMENTS")
try:
    with open(sys.argv[1], encoding="utf-8") as file:
        schema = json.load(file)
    jsonschema.Draft7Validator.check_schema(schema)
    validator = jsonschema.Draft7Validator(schema)
    text = sys.stdin.read()
    decoder = json.JSONDecoder()
    documents = []
    position = 0
    while True:
        while position < len(text) and text[position].isspace():
            position += 1
        if position == len(text):
            break
        document, position = decoder.raw_decode(text, position)
        documents.append(document)
except (OSError, ValueError, jsonschema.SchemaError) as error:
    print("cannot read: %s" % error)
    sys.exit(2)
if not documents:
    print("cannot read: no document")
    sys.exit(2)
ok = True
for document in documents:
    error = jsonschema.exceptions.best_match(validator.iter_errors(document))
    if error:
        ok = False
        where = "/".join(str(part) for part in error.absolute_path)
        print("invalid: %s: %s" % (where or "(top)", error.message[:200]))
    else:
        print("valid")
sys.exit(0 if ok else 1)
