#pragma once
// Where the gallery's pictures go for this run.
#include <string>

// Headless: galleryDir, else <data>/Gallery (never the user's folder). Desktop: galleryDir, else the
// project setting "galleryFolder" of <content>/project.json, else the user's pictures folder.
void setUpGallery(const std::string& galleryDir, const std::string& data, const std::string& content,
                  bool headless);
