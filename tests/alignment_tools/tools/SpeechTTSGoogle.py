# Test stand-in for the speech script: reads "targetlang.txt" and "audio.txt" of the run folder (its
# current folder) and writes "ttsaudio.mp3" holding the language and the text instead of sound.
text = open("audio.txt", encoding="utf-8").read()
language = open("targetlang.txt", encoding="utf-8").read()
with open("ttsaudio.mp3", "w", encoding="utf-8") as f:
    f.write("%s:%s" % (language, text))
