Õ<?xml version="1.0"?>
<AG id="t1" type="transcription">
<Signal mimeClass="audio" mimeType="wav" href="interview"/>
<Metadata><Speakers><Speaker id="spk1" name="Ann"/><Speaker id="spk2" name="Bob"/></Speakers></Metadata>
<Anchor id="a0" offset="0" unit="sec"></Anchor>
<Anchor id="a1" offset="2.5" unit="sec"></Anchor>
<Anchor id="a2" offset="4" unit="sec"></Anchor>
<Annotation id="T1" type="turn" start="a0" end="a2"><Feature name="speaker">spk1</Feature><Feature name="order">1</Feature></Annotation>
<Annotation id="U1" type="unit_text" start="a0" end="a2"><Feature name="order">1</Feature><Feature name="value">bonjour caf√©</Feature></Annotation>
<Annotation id="U2" type="unit_event" start="a1" end="a2"><Feature name="order">1</Feature><Feature name="value">rire</Feature></Annotation>
</AG>
