/*
 * Reuses the strip's image while its size holds, replacing it otherwise.
 */
#include "layers/ui/backing_image.h"

QImage& CBackingImage::Begin(const STRIPIMAGEKEY& key)
{
    if (m_image.size() != key.size)
        m_image = QImage(key.size, QImage::Format_RGB32);
    m_key = key;
    m_valid = true;
    return m_image;
}
