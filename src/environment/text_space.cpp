/*
 * Holds the one TextSpace, built when text_space() is first called.
 */
#include "environment/text_space.h"

#include "environment/errors.h"

namespace vornak {

void TextSpace::fail() {
  raise_error(errors::out_of_text_space);
}

TextSpace& text_space() {
  static TextSpace space;
  return space;
}

}  // namespace vornak
