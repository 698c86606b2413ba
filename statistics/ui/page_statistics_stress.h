#pragma once
// The stress-group controls of the Statistics page: "Scan", "Grammar", the gap sliders and their
// check boxes, "Auto PS" and "Stop on error". They run the operations of the stress-group link
// with the page's IPA, word and category layers.
class CPageStatistics;
class QFormLayout;
class QGroupBox;
class QLineEdit;

void AddStressScanControls(CPageStatistics* page, QGroupBox* box, QFormLayout* form, QLineEdit* status);
