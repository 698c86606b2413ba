#pragma once
// The resynthesis service of the running program: the Synthesis page's Play, Stop and Save reach
// the resynthesis engine through it, playing through the document's playback (cursors following,
// Stop and the split frame's close guard as for every playback).
class IResynthesisService;

// The service installed at start-up (lives as long as the program).
IResynthesisService& EngineResynthesisService();
