# Test stand-in for the DeepL script: the access key comes from the environment; the translation is
# the text with the key's length, so that the test sees the key arrived without it being in a file.
import os

key = os.environ.get("DEEPL_AUTH_KEY", "")
text = open("translate.txt", encoding="utf-8").read()
with open("translated.txt", "w", encoding="utf-8") as f:
    f.write("%s (%d)" % (text, len(key)))
