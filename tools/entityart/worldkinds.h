// The things of the bugs, table, fish tank, grass, city and sky worlds, drawn alike: an outline in a dark
// shade of the thing's own colour, shading from the upper left, and the detail that says what
// the thing is (a car's windscreen and lights, a pigeon's wing bars, a fork's tines).
// Every drawer gets the cell centre, half length (x), half width (y) and base colour; every
// kind faces right (+x) and is seen from above, as the play screen shows it.
#pragma once

#include "canvas.h"

namespace art
{

// bugs
void drawMite(Canvas& c, double x, double y, double l, double w, Colour k);
void drawAnt(Canvas& c, double x, double y, double l, double w, Colour k);
void drawFly(Canvas& c, double x, double y, double l, double w, Colour k);
void drawBeetle(Canvas& c, double x, double y, double l, double w, Colour k);
void drawSpider(Canvas& c, double x, double y, double l, double w, Colour k);
void drawSpiderStep(Canvas& c, double x, double y, double l, double w, Colour k);
void drawSpit(Canvas& c, double x, double y, double l, double w, Colour k);

// table
void drawTeacup(Canvas& c, double x, double y, double l, double w, Colour k);
void drawFork(Canvas& c, double x, double y, double l, double w, Colour k);
void drawCrumb(Canvas& c, double x, double y, double l, double w, Colour k);
void drawPea(Canvas& c, double x, double y, double l, double w, Colour k);
void drawGrape(Canvas& c, double x, double y, double l, double w, Colour k);
void drawCookie(Canvas& c, double x, double y, double l, double w, Colour k);

// fish tank
void drawShrimp(Canvas& c, double x, double y, double l, double w, Colour k);
void drawMinnow(Canvas& c, double x, double y, double l, double w, Colour k);
void drawPike(Canvas& c, double x, double y, double l, double w, Colour k);
void drawPikeBite(Canvas& c, double x, double y, double l, double w, Colour k);
void drawJellyfish(Canvas& c, double x, double y, double l, double w, Colour k);

// grass
void drawSeed(Canvas& c, double x, double y, double l, double w, Colour k);
void drawFrog(Canvas& c, double x, double y, double l, double w, Colour k);

// city
void drawPigeon(Canvas& c, double x, double y, double l, double w, Colour k);
void drawWoodPigeon(Canvas& c, double x, double y, double l, double w, Colour k);
void drawDove(Canvas& c, double x, double y, double l, double w, Colour k);
void drawDog(Canvas& c, double x, double y, double l, double w, Colour k);
void drawBicycle(Canvas& c, double x, double y, double l, double w, Colour k);
void drawCar(Canvas& c, double x, double y, double l, double w, Colour k);
void drawPoliceCar(Canvas& c, double x, double y, double l, double w, Colour k);
void drawBus(Canvas& c, double x, double y, double l, double w, Colour k);
void drawHouse(Canvas& c, double x, double y, double l, double w, Colour k);

// sky
void drawBalloon(Canvas& c, double x, double y, double l, double w, Colour k);
void drawBird(Canvas& c, double x, double y, double l, double w, Colour k);
void drawGull(Canvas& c, double x, double y, double l, double w, Colour k);
void drawSwallow(Canvas& c, double x, double y, double l, double w, Colour k);
void drawCloud(Canvas& c, double x, double y, double l, double w, Colour k);
void drawHelicopter(Canvas& c, double x, double y, double l, double w, Colour k);
void drawAirship(Canvas& c, double x, double y, double l, double w, Colour k);
void drawPlane(Canvas& c, double x, double y, double l, double w, Colour k);

}  // namespace art
