#pragma once
// The Align page's offer of IAlignPlaybackLink, made once the page is built.
class CPageAlign;

// Offers the page under IAlignPlaybackLink for as long as the page lives.
void OfferAlignPlaybackLink(CPageAlign* page);
