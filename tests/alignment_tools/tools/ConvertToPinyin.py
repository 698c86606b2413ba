# Test stand-in for the pinyin script: writes a list form such as a converter prints.
text = open("translate.txt", encoding="utf-8").read()
with open("translated.txt", "w", encoding="utf-8") as f:
    f.write("['ni3', 'hao3']...\n")
