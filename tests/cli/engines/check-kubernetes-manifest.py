#!/usr/bin/python3
"""Checks a Kubernetes manifest against the API's own models, as Debian's Kubernetes client
(python3-kubernetes) generates them from the API's OpenAPI schema: every field must be one the
object's kind has, of its type, and the fields the API requires must be there. No cluster is
needed.

    check-kubernetes-manifest.py FILE    # 0: sound; 1: what is wrong, on stderr; 77: no client here
"""

import re
import sys

try:
    import kubernetes.client
    import yaml
except ImportError as missing:
    print("the Kubernetes client for Python is not installed (python3-kubernetes, python3-yaml): %s" % missing,
          file=sys.stderr)
    sys.exit(77)

PRIMITIVES = {"str": str, "int": int, "bool": bool, "float": (int, float), "object": object}


def check(value, type_name, where, errors):
    """Adds to `errors` what in `value` the model `type_name` does not allow."""
    listed = re.fullmatch(r"list\[(.+)\]", type_name)
    mapped = re.fullmatch(r"dict\(str, (.+)\)", type_name)
    if listed:
        if not isinstance(value, list):
            errors.append("%s: a list was expected" % where)
            return
        for i, item in enumerate(value):
            check(item, listed.group(1), "%s[%d]" % (where, i), errors)
    elif mapped:
        if not isinstance(value, dict):
            errors.append("%s: a map was expected" % where)
            return
        for key, item in value.items():
            check(item, mapped.group(1), "%s.%s" % (where, key), errors)
    elif type_name in PRIMITIVES:
        if not isinstance(value, PRIMITIVES[type_name]) or (type_name == "int" and isinstance(value, bool)):
            errors.append("%s: %r is not of type %s" % (where, value, type_name))
    else:
        model = getattr(kubernetes.client, type_name)
        if not isinstance(value, dict):
            errors.append("%s: an object (%s) was expected" % (where, type_name))
            return
        fields = {json_name: python_name for python_name, json_name in model.attribute_map.items()}
        for key, item in value.items():
            if key not in fields:
                errors.append("%s: %s has no field %r" % (where, type_name, key))
            else:
                check(item, model.openapi_types[fields[key]], "%s.%s" % (where, key), errors)


def main():
    with open(sys.argv[1]) as manifest:
        documents = [document for document in yaml.safe_load_all(manifest) if document is not None]
    errors = []
    for document in documents:
        group_version = document.get("apiVersion", "")
        version = group_version.split("/")[-1]
        type_name = version.capitalize() + document.get("kind", "")
        if not hasattr(kubernetes.client, type_name):
            errors.append("no kind %r in %r" % (document.get("kind"), group_version))
            continue
        check(document, type_name, document.get("kind", ""), errors)
        # The required fields and the allowed values, as the client's models check them.
        try:
            kubernetes.client.ApiClient()._ApiClient__deserialize(document, type_name)
        except (ValueError, TypeError) as refused:
            errors.append("%s: %s" % (document.get("kind"), refused))
    for error in errors:
        print(error, file=sys.stderr)
    sys.exit(1 if errors or not documents else 0)


if __name__ == "__main__":
    main()
