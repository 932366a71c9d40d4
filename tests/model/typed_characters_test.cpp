// Names that look alike: the same once decomposed, with invisible characters and the blanks at
// either end dropped, accents in any order, and Latin, Cyrillic and Greek letters of one look taken
// as one.
#include "model/typed_characters.h"

#include <gtest/gtest.h>

#include <iterator>

TEST(TypedCharacters, NamesLookAlikeAcrossAlphabetsAndAccentOrders) {
  const struct {
    const char16_t* a;
    const char16_t* b;
    bool alike;
  } cases[] = {
      {u"K", u"K", true},
      {u"K", u"\u041A", true},              // Cyrillic К
      {u"K", u"\u039A", true},              // Greek Κ
      {u"K1", u"K\uFE0F1", true},           // a variation selector between
      {u"\u00E9", u"e\u0301", true},        // é typed as one character or as e and its accent
      {u"a\u0301\u0323", u"a\u0323\u0301", true},  // the accents above and below in either order
      {u"\u1EB9\u0301", u"e\u0301\u0323", true},   // ẹ and an acute, or e, acute and dot below
      {u"I", u"l", false},                  // one alphabet: two names
      {u"K", u"k", false},
      {u"Kp", u"K", false},
      {u"\u0416", u"K", false},             // Ж looks like no Latin letter
      // A letter that stands for another in another form, decomposed by its compatibility form: ϔ
      // is ϒ with a diaeresis and ϒ a form of Υ, ϓ the same with an acute, ẛ a long s with a dot.
      {u"\u03D4", u"\u03AB", true},
      {u"\u03D3", u"\u038E", true},
      {u"\u1E9B", u"\u1E61", true},
      {u"\u212B", u"\u00C5", true},         // the angstrom sign is Å, which is A and its ring
      {u"\u212B", u"A\u030A", true},
      // Beyond the 16-bit characters: a letter's mathematical form is the letter; two letters of
      // one alphabet there stay two, whatever their UTF-16 units share.
      {u"\U0001D40A1", u"K1", true},
      {u"x\U00010400", u"x\U00010401", false},
      {u"x\U00010400", u"x\U00010400", true},
      // Blanks: none at either end, every other one a plain space; a zero-width space is nothing.
      {u"keep", u"keep ", true},
      {u"keep", u"\u00A0keep\u3000", true},
      {u"keep", u"keep\u200B", true},
      {u"keep", u"ke\u200Bep", true},
      {u"my point", u"my\u00A0point", true},
      // Characters drawn as nothing are as unseen as an invisible one: "keep" and the Braille
      // blank showed as "keep" and were two names.
      {u"keep", u"keep\u2800", true},
      {u"keep", u"ke\U0001D159ep", true},
      {u"keep", u"keep\U00016FE4", true},
      {u"keep", u"keep\uFFFC", true},  // the object replacement character, blank in the names' font
      {u"my point", u"mypoint", false},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(NamesLookAlike(cases[i].a, cases[i].b), cases[i].alike) << "case " << i;
    EXPECT_EQ(NamesLookAlike(cases[i].b, cases[i].a), cases[i].alike) << "case " << i << " reversed";
  }
}

// The characters drawn as nothing are invisible wherever a name or an expression is read, and a
// refusal names them by their code alone; their neighbours, drawn as a mark, stay what they were.
TEST(TypedCharacters, CharactersDrawnAsNothingAreInvisible) {
  const struct {
    char32_t c;
    bool invisible;
    const char16_t* shown;
  } cases[] = {
      {0x2800, true, u"U+2800"},    // the Braille blank
      {0x1D159, true, u"U+1D159"},  // the musical null notehead
      {0x16FE4, true, u"U+16FE4"},  // the Khitan filler
      {0xFFFC, true, u"U+FFFC"},    // the object replacement character
      {0x2801, false, u"\"\u2801\" (U+2801)"},  // a Braille dot
      {0xFFFD, false, u"\"\uFFFD\" (U+FFFD)"},  // the replacement character, a drawn box
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(ClassOfCharacter(cases[i].c) == TypedCharacterClass::kInvisible, cases[i].invisible) << "case " << i;
    EXPECT_EQ(IsInvisibleCharacter(cases[i].c), cases[i].invisible) << "case " << i;
    EXPECT_TRUE(ShownCharacter(cases[i].c) == cases[i].shown) << "case " << i;
  }
}
