"""Prints each mail of a Maildir (or one .eml file) as one JSON line, read with Python's email
package.

{"from", "to", "subject", "headers", "html", "attachments": [{"name", "type", "hex"}]}
"""
import email
import email.policy
import json
import mailbox
import os
import re
import sys


def messages(path):
    if os.path.isfile(path):
        with open(path, "rb") as raw:
            yield raw.read()
        return
    box = mailbox.Maildir(path, create=False)
    for key in sorted(box.keys(), key=delivered):
        yield box.get_bytes(key)


def delivered(key):
    """When a Maildir key says the mail came ("SECONDS.MMICROSECONDS..."): as numbers, since
    the microseconds are not padded and a key sorted as text puts M99999 after M100000."""
    match = re.match(r"(\d+)\.M(\d+)", key)
    return (int(match.group(1)), int(match.group(2))) if match else (0, 0)


for raw in messages(sys.argv[1]):
    message = email.message_from_bytes(raw, policy=email.policy.default)
    html = message.get_body(preferencelist=("html",))
    attachments = [{"name": part.get_filename(), "type": part.get_content_type(),
                    "hex": part.get_payload(decode=True).hex()}
                   for part in message.iter_attachments()]
    print(json.dumps({"from": str(message["From"]), "to": str(message["To"]), "subject": str(message["Subject"]),
                      "headers": sorted(message.keys()),
                      "html": html.get_content() if html else None, "attachments": attachments},
                     ensure_ascii=False))
